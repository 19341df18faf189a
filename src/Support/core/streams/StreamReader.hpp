#pragma once
// Reads a text file line by line without loading it whole. The readers of
// DN-to-volt conversion tables, sensitive-area tables and articulation kernels
// open their files through it and iterate over the lines.
//
// The file is read in chunks of `chunkSize` bytes; bytes not yet returned wait
// in a buffer, so memory stays bounded by the longest line plus one chunk.
// A line is the bytes before the next delimiter; the last line of a file needs
// no delimiter, and a final delimiter gives no empty line after it. A read that
// fails ends the lines like the end of the file, without the incomplete line
// before it, and leaves its error in `readError()` for the caller to report.

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Support {

class StreamReader : public std::enable_shared_from_this<StreamReader> {
public:
    // Text encodings the reader offers, with the numeric codes the system uses.
    enum class Encoding : unsigned { ascii = 1, utf8 = 4 };

    // Opens the file; a file that cannot be opened throws std::filesystem::filesystem_error.
    // No reader (nullptr) when the delimiter cannot be encoded in `encoding` without loss,
    // or `chunkSize` is not positive; the file is then closed again.
    static std::shared_ptr<StreamReader> fromURL(const std::filesystem::path& url,
                                                 std::string_view delimiter = "\n",
                                                 Encoding encoding = Encoding::utf8,
                                                 std::ptrdiff_t chunkSize = 4096);
    // The same, except that a file that cannot be opened also gives no reader.
    static std::shared_ptr<StreamReader> fromPath(const std::filesystem::path& path,
                                                  std::string_view delimiter = "\n",
                                                  Encoding encoding = Encoding::utf8,
                                                  std::ptrdiff_t chunkSize = 4096) noexcept;
    // A reader of a file descriptor the caller opened; the reader takes it over
    // and closes it (also when it gives no reader, for the reasons above).
    static std::shared_ptr<StreamReader> fromDescriptor(int fd, std::string_view delimiter = "\n",
                                                        Encoding encoding = Encoding::utf8,
                                                        std::ptrdiff_t chunkSize = 4096) noexcept;

    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // The next line without its delimiter; nothing at the end of the file, and
    // nothing for a line that cannot be decoded (the reader then stands at the
    // line after it). Must not be called after close().
    std::optional<std::string> nextLine();
    // Starts again at the first line.
    void rewind();
    // Closes the file; closing twice is harmless.
    void close() noexcept;

    Encoding encoding() const { return encoding_; }
    std::ptrdiff_t chunkSize() const { return chunkSize_; }
    bool atEof() const { return atEof_; }
    // The error of the read that ended the lines; none at a true end of the
    // file. Cleared by rewind().
    const std::optional<std::error_code>& readError() const { return readError_; }

    // Iteration over the lines: ends at the first nextLine() that gives nothing.
    // An iterator keeps its reader alive.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        Iterator() = default;
        explicit Iterator(std::shared_ptr<StreamReader> reader);
        reference operator*() const { return *line_; }
        pointer operator->() const { return &*line_; }
        Iterator& operator++();
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.reader_ == b.reader_;
        }

    private:
        std::shared_ptr<StreamReader> reader_;
        std::optional<std::string> line_;
    };
    Iterator begin() { return Iterator(shared_from_this()); }
    Iterator end() { return Iterator(); }

    // All lines up to the end (or up to the first line that cannot be decoded).
    std::vector<std::string> lines();

private:
    StreamReader(int fd, std::string delimData, Encoding encoding, std::ptrdiff_t chunkSize);
    static std::shared_ptr<StreamReader> make(int fd, std::string_view delimiter,
                                              Encoding encoding, std::ptrdiff_t chunkSize);
    std::optional<std::string> decode(std::string_view bytes) const;
    // Reads one chunk into the buffer; false at the end of the file or on a failed read.
    bool readChunk();

    Encoding encoding_;
    std::ptrdiff_t chunkSize_;
    int fileHandle_ = -1;
    std::string buffer_;     // bytes read and not yet returned start at head_
    std::size_t head_ = 0;
    std::string delimData_;
    bool atEof_ = false;
    std::optional<std::error_code> readError_;
};

} // namespace Support
