// Error state, the kernel pool, text-kernel parsing and kernel loading.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "spice/toolkit/Internal.hpp"
#include "spice/toolkit/NumberText.hpp"

namespace SpiceToolkit {
namespace detail {

// The instance is built on first use, so it is ready even when another static initialiser asks for
// it. The function takes no lock itself: callers hold the mutex, through entry or directly. The
// mutex is recursive, so a routine that already holds it may call another that locks again.
ToolkitState& state() {
    static ToolkitState instance;
    return instance;
}

// Failure is caught and turned into the failure state only in entry, so code that can reach this
// call has to run inside entry or entryVoid; elsewhere the exception goes on to the caller.
void fail(std::string shortMessage, std::string longMessage) {
    throw Failure{std::move(shortMessage), std::move(longMessage)};
}

// toupper is undefined for negative values other than EOF, hence the cast through unsigned char
// for bytes above 127.
std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

// Fortran-style exponents are accepted by turning D into E, so "1.5D3" reads as 1500. The whole
// text has to be consumed and the value has to be finite. Every rejection returns 0 with ok false,
// and 0 is also a valid number, so callers must test ok and not the result.
double parseNumber(std::string_view text, bool& ok) {
    std::string t(text);
    for (auto& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    ok = false;
    if (t.empty()) return 0;
    std::size_t used = 0;
    const double v = leadingNumber(t, &used);
    if (used != t.size()) return 0;
    if (!std::isfinite(v)) return 0;
    ok = true;
    return v;
}

namespace {

constexpr std::size_t maxNameLength = 32;

// A reading position in the gathered data sections. It holds a view and a reference, so the data
// string and the path must outlive it.
struct Cursor {
    std::string_view text;
    std::size_t pos = 0;
    const std::string& path;
    int line() const { return 1 + static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n')); }
    void skipSpace() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    bool atEnd() const { return pos >= text.size(); }
    [[noreturn]] void error(const std::string& what) const {
        fail("SPICE(BADVARASSIGN)", "The kernel pool variable assignment near line " + std::to_string(line()) +
                                        " of the text kernel " + path + " is malformed: " + what + ".");
    }
};

bool isDelimiter(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ')' || c == '('; }

// Reads the right-hand side of an assignment, either one bare value or a parenthesised list, and
// leaves the cursor just behind it. The two flags record which types turned up, so that a mixed or
// empty list can be refused at the end.
PoolVariable readValues(Cursor& c) {
    PoolVariable values;
    bool sawString = false, sawNumber = false;
    auto readOne = [&]() {
        c.skipSpace();
        if (c.atEnd()) c.error("a value is missing");
        const char ch = c.text[c.pos];
        if (ch == '\'') {
            std::string s;
            ++c.pos;
            for (;;) {
                if (c.atEnd() || c.text[c.pos] == '\n') c.error("a string is not closed on its line");
                if (c.text[c.pos] == '\'') {
                    // A doubled quote inside a string stands for one quote: 'it''s' is stored as
                    // it's. This has to be tested before the quote is taken as the end of the
                    // string.
                    if (c.pos + 1 < c.text.size() && c.text[c.pos + 1] == '\'') {
                        s += '\'';
                        c.pos += 2;
                        continue;
                    }
                    ++c.pos;
                    break;
                }
                s += c.text[c.pos++];
            }
            values.strings.push_back(std::move(s));
            sawString = true;
            return;
        }
        const std::size_t start = c.pos;
        while (!c.atEnd() && !isDelimiter(c.text[c.pos])) ++c.pos;
        std::string_view token = c.text.substr(start, c.pos - start);
        // The token is empty when a value was expected but a delimiter stands there, as in "X = )"
        // or a second '(' inside a list. The test also protects the access to token[0] below.
        if (token.empty()) c.error("a value is missing");
        double v = 0;
        // A date is stored as a number, so dates and plain numbers may share a list and the
        // variable counts as numeric.
        if (token[0] == '@') {
            double formal = 0;
            bool jd = false;
            if (!parseCalendar(token.substr(1), formal, jd)) c.error("the date " + std::string(token) + " is not valid");
            v = jd ? (formal) : formal;
        } else {
            bool ok = false;
            v = parseNumber(token, ok);
            if (!ok) c.error("the value " + std::string(token) + " is not a number");
        }
        values.numbers.push_back(v);
        sawNumber = true;
    };
    c.skipSpace();
    if (!c.atEnd() && c.text[c.pos] == '(') {
        ++c.pos;
        for (;;) {
            c.skipSpace();
            if (c.atEnd()) c.error("a list is not closed");
            if (c.text[c.pos] == ')') {
                ++c.pos;
                break;
            }
            // Commas are skipped just like blanks, so (1,2), (1 2) and (1,,2) all give two values.
            // A list of commas alone still ends up empty and is refused below.
            if (c.text[c.pos] == ',') {
                ++c.pos;
                continue;
            }
            readOne();
        }
    } else {
        readOne();
    }
    if (sawString && sawNumber) c.error("a list mixes strings and numbers");
    if (!sawString && !sawNumber) c.error("a list is empty");
    // After the two checks exactly one flag is set, so this one decides the type, and the vector
    // of the other type is empty.
    values.numeric = sawNumber;
    return values;
}

} // namespace

// Assignments take effect in the given pool one by one, so a failure halfway leaves the earlier
// ones in place. Callers therefore pass a copy or a fresh map and put it to use only after this
// returns.
void parseTextKernel(std::string_view text, const std::string& path, std::map<std::string, PoolVariable>& pool) {
    // Gather the data sections; keep line breaks so messages can name lines.
    std::string data;
    bool inData = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Files with CR LF line ends would otherwise carry the CR into the data.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string t = trim(line);
        if (t == "\\begindata") {
            inData = true;
            data += '\n';
        } else if (t == "\\begintext") {
            inData = false;
            data += '\n';
        } else if (inData) {
            data.append(line);
            data += '\n';
        } else {
            data += '\n';
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    // Lines outside the data sections were reduced to bare line breaks above, so this looks at the
    // data sections alone. On the way through furnsh, kindOf has already searched the whole file
    // for zero bytes.
    for (char ch : data)
        if (ch == '\0') fail("SPICE(INVALIDFORMAT)", "The file " + path + " is not a text kernel.");
    Cursor c{data, 0, path};
    for (;;) {
        c.skipSpace();
        if (c.atEnd()) break;
        const std::size_t nameStart = c.pos;
        // A '+' ends the name only when '=' follows it directly. "A+=1" appends to A, while
        // "A+B=1" assigns to a variable called A+B.
        while (!c.atEnd() && !std::isspace(static_cast<unsigned char>(c.text[c.pos])) && c.text[c.pos] != '=' &&
               !(c.text[c.pos] == '+' && c.pos + 1 < c.text.size() && c.text[c.pos + 1] == '='))
            ++c.pos;
        std::string name(c.text.substr(nameStart, c.pos - nameStart));
        if (name.empty()) c.error("a variable name is missing");
        if (name.size() > maxNameLength) c.error("the variable name " + name + " is longer than 32 characters");
        c.skipSpace();
        bool append = false;
        if (!c.atEnd() && c.text[c.pos] == '=') {
            ++c.pos;
        } else if (c.pos + 1 < c.text.size() && c.text[c.pos] == '+' && c.text[c.pos + 1] == '=') {
            append = true;
            c.pos += 2;
        } else {
            c.error("the variable " + name + " has no '=' or '+='");
        }
        PoolVariable values = readValues(c);
        auto it = pool.find(name);
        // Appending to a variable that does not exist yet acts as a plain assignment. After X = (1
        // 2), X += 3 gives 1 2 3, whereas X = 3 drops the old values and may even change the type.
        // The type check keeps a variable from holding both numbers and strings.
        if (append && it != pool.end()) {
            if (it->second.numeric != values.numeric)
                fail("SPICE(TYPEMISMATCH)", "The values appended to the kernel pool variable " + name + " in " + path +
                                                " are not of the variable's type.");
            auto& target = it->second;
            target.numbers.insert(target.numbers.end(), values.numbers.begin(), values.numbers.end());
            target.strings.insert(target.strings.end(), values.strings.begin(), values.strings.end());
        } else {
            pool[name] = std::move(values);
        }
    }
}

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("SPICE(NOSUCHFILE)", "The file '" + path + "' could not be located or opened.");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

} // namespace

void loadTextKernel(const std::string& path, std::map<std::string, PoolVariable>& pool) {
    const auto bytes = readFile(path);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // ldpool comes here without passing through kindOf, so binary files have to be turned away by
    // their first bytes here too.
    if (text.rfind("DAF/", 0) == 0 || text.rfind("NAIF/DAF", 0) == 0 || text.rfind("DAS/", 0) == 0)
        fail("SPICE(INVALIDFORMAT)", "The file " + path + " is a binary kernel, not a text kernel.");
    // Parse into a copy: a malformed kernel leaves the pool as it was.
    auto updated = pool;
    parseTextKernel(text, path, updated);
    pool = std::move(updated);
}

// Names are matched exactly, including case. The pointer leads into the pool itself and may dangle
// once the variable is removed or the pool is replaced, which loading a text kernel does. Use it
// under the mutex and copy what has to last.
const PoolVariable* poolVariable(const std::string& name) {
    auto& pool = state().pool;
    auto it = pool.find(name);
    return it == pool.end() ? nullptr : &it->second;
}

std::vector<double> poolNumbers(const std::string& name) {
    const auto* v = poolVariable(name);
    if (!v) fail("SPICE(KERNELVARNOTFOUND)", "The variable " + name + " could not be found in the kernel pool.");
    if (!v->numeric) fail("SPICE(TYPEMISMATCH)", "The kernel pool variable " + name + " holds strings, not numbers.");
    return v->numbers;
}

std::vector<std::string> poolStrings(const std::string& name) {
    const auto* v = poolVariable(name);
    if (!v) fail("SPICE(KERNELVARNOTFOUND)", "The variable " + name + " could not be found in the kernel pool.");
    if (v->numeric) fail("SPICE(TYPEMISMATCH)", "The kernel pool variable " + name + " holds numbers, not strings.");
    return v->strings;
}

// Trailing blanks are dropped before looking for the '+', so padded strings continue too.
// {"$K/de+", "440.bsp"} becomes the single entry "$K/de440.bsp". Blanks in front of the '+' are
// kept as part of the text. If the last string still ends in '+', what was gathered is returned as
// an entry, not lost.
std::vector<std::string> joinContinued(const std::vector<std::string>& strings) {
    std::vector<std::string> out;
    std::string pending;
    bool continuing = false;
    for (const auto& s : strings) {
        std::string t = s;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty() && t.back() == '+') {
            t.pop_back();
            pending += t;
            continuing = true;
            continue;
        }
        pending += t;
        out.push_back(trim(pending));
        pending.clear();
        continuing = false;
    }
    if (continuing) out.push_back(trim(pending));
    return out;
}

namespace {

// Which kind of binary kernel the first bytes name, or "TEXT".
std::string kindOf(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    std::string head(bytes.begin(), bytes.begin() + std::min<std::size_t>(8, bytes.size()));
    // The specific ID words must be tested before the general "DAF/" and "DAS/" prefixes below,
    // which would otherwise refuse them as unsupported kinds.
    if (head.rfind("DAF/SPK", 0) == 0) return "SPK";
    if (head.rfind("DAF/CK", 0) == 0) return "CK";
    if (head.rfind("DAF/PCK", 0) == 0) return "PCK";
    if (head.rfind("DAS/EK", 0) == 0) return "EK";
    if (head.rfind("DAF/", 0) == 0 || head.rfind("DAS/", 0) == 0)
        fail("SPICE(UNKNOWNKERNELTYPE)", "The file " + path + " has the ID word '" + trim(head) +
                                             "', which names no kernel kind this reader supports.");
    // This ID word does not say which kind of kernel follows, so the kind is told from the summary
    // format: the number of doubles (nd) and integers (ni) in each segment summary.
    if (head.rfind("NAIF/DAF", 0) == 0) {
        auto daf = dafFromBytes(bytes, path);
        if (daf->nd == 2 && daf->ni == 6) return "SPK";
        if (daf->nd == 1 && daf->ni == 6) return "CK";
        if (daf->nd == 2 && daf->ni == 5) return "PCK";
        fail("SPICE(UNKNOWNKERNELTYPE)", "The DAF file " + path + " is neither an SPK, a CK nor a binary PCK.");
    }
    for (auto b : bytes)
        if (b == 0) fail("SPICE(INVALIDFORMAT)", "The file " + path + " is neither a text nor a binary kernel.");
    return "TEXT";
}

LoadedKernel loadBinary(const std::string& path, const std::string& kind, std::vector<std::uint8_t> bytes) {
    LoadedKernel k;
    k.path = path;
    k.kind = kind;
    k.daf = dafFromBytes(std::move(bytes), path);
    if (kind == "SPK") indexSpk(k);
    if (kind == "PCK") indexPck(k);
    if (kind == "CK") indexCk(k);
    // The handle is taken last, so a file that fails to parse uses none up. Numbering starts at 1,
    // which leaves 0 for text kernels. The new kernel is only returned: the caller adds it to the
    // list.
    k.handle = state().nextHandle++;
    return k;
}

// Values cannot be taken out of the pool one file at a time, since a later kernel may have
// replaced or extended them. The text kernels still loaded are therefore read from disk again in
// load order. The new pool is swapped in only after all of them parsed; values set by pdpool,
// pcpool or ldpool are not carried over.
void rebuildPool() {
    auto& s = state();
    std::map<std::string, PoolVariable> pool;
    for (const auto& k : s.kernels)
        if (k.kind == "TEXT" || k.kind == "META") loadTextKernel(k.path, pool);
    s.pool = std::move(pool);
    ++s.poolGeneration;
}

void furnshOne(const std::string& path, const std::string& meta, int depth);

// Loads the kernels a meta-kernel lists, reading its own assignments.
void loadMeta(const std::string& path, const std::map<std::string, PoolVariable>& own, int depth) {
    std::vector<std::string> files;
    std::vector<std::string> symbols, values;
    auto strings = [&](const char* name) -> std::vector<std::string> {
        auto it = own.find(name);
        if (it == own.end()) return {};
        if (it->second.numeric)
            fail("SPICE(TYPEMISMATCH)", std::string(name) + " in the meta-kernel " + path + " must hold strings.");
        return it->second.strings;
    };
    files = joinContinued(strings("KERNELS_TO_LOAD"));
    symbols = strings("PATH_SYMBOLS");
    values = joinContinued(strings("PATH_VALUES"));
    if (symbols.size() != values.size())
        fail("SPICE(PATHMISMATCH)", "The meta-kernel " + path + " has " + std::to_string(symbols.size()) +
                                        " PATH_SYMBOLS but " + std::to_string(values.size()) + " PATH_VALUES.");
    // The meta-kernel's own variables are not kept apart from others: they stay
    // in the pool like those of any text kernel.
    for (auto file : files) {
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            // With the symbol K and the value /data, "$K/lsk/a.tls" becomes "/data/lsk/a.tls".
            // Symbols are applied in their listed order, each to the result of the one before.
            const std::string key = "$" + symbols[i];
            std::size_t at;
            while ((at = file.find(key)) != std::string::npos) file.replace(at, key.size(), values[i]);
        }
        furnshOne(file, path, depth + 1);
    }
}

void furnshOne(const std::string& path, const std::string& meta, int depth) {
    auto& s = state();
    // furnsh starts at depth 0 and each meta-kernel adds one. This limit also ends the recursion
    // when meta-kernels list each other or themselves: the call at depth 9 fails, and furnsh then
    // restores the earlier state.
    if (depth > 8) fail("SPICE(RECURSIVELOADING)", "Meta-kernels nest too deeply at " + path + ".");
    if (path.empty()) fail("SPICE(BLANKFILENAME)", "The file name is blank.");
    // Loading a file again moves it to the top of the priority order.
    auto same = std::find_if(s.kernels.begin(), s.kernels.end(),
                             [&](const LoadedKernel& k) { return k.path == path && k.furnished; });
    if (same != s.kernels.end()) {
        // The kind is read before the erase, which invalidates the iterator. Only text kernels
        // contribute to the pool, so removing a binary one needs no rebuild.
        const bool text = same->kind == "TEXT" || same->kind == "META";
        s.kernels.erase(same);
        if (text) rebuildPool();
    }
    auto bytes = readFile(path);
    const std::string kind = kindOf(bytes, path);
    if (kind == "EK")
        fail("SPICE(NOTSUPPORTED)", "The file " + path + " is an E-kernel, which this reader does not load.");
    if (kind == "TEXT") {
        LoadedKernel k;
        k.path = path;
        k.kind = "TEXT";
        k.furnished = true;
        k.meta = meta;
        k.handle = 0;
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The file is parsed twice. `own` holds just this file's assignments, so a KERNELS_TO_LOAD
        // left in the pool by an earlier meta-kernel does not make this file look like one.
        std::map<std::string, PoolVariable> own;
        parseTextKernel(text, path, own);
        auto updated = s.pool;
        parseTextKernel(text, path, updated);
        s.pool = std::move(updated);
        ++s.poolGeneration;
        if (own.count("KERNELS_TO_LOAD") > 0) {
            k.kind = "META";
            // The meta-kernel goes into the list before the files it names, so those files come
            // later and have priority over it.
            s.kernels.push_back(k);
            loadMeta(path, own, depth);
        } else {
            s.kernels.push_back(k);
        }
        return;
    }
    LoadedKernel k = loadBinary(path, kind, std::move(bytes));
    k.furnished = true;
    k.meta = meta;
    s.kernels.push_back(std::move(k));
}

// Loads a binary kernel for the handle-based routines. Its entry stays unfurnished, so ktotal does
// not count it, unload passes over it, and furnsh of the same path adds a separate entry.
int loadDirect(const std::string& path, const std::string& wanted) {
    auto& s = state();
    const KernelChange change;
    auto bytes = readFile(path);
    const std::string kind = kindOf(bytes, path);
    if (kind != wanted)
        fail("SPICE(FILARCHMISMATCH)", "The file " + path + " is not a" + (wanted == "SPK" ? "n " : " ") + wanted +
                                           " file; it is of kind " + kind + ".");
    // A file already loaded directly keeps its handle.
    for (const auto& k : s.kernels)
        if (k.path == path && !k.furnished && k.kind == wanted) return k.handle;
    LoadedKernel k = loadBinary(path, kind, std::move(bytes));
    const int handle = k.handle;
    s.kernels.push_back(std::move(k));
    return handle;
}

// Handle and kind must both match, so an SPK handle given to ckupf changes nothing. Handle 0 is
// excluded because text kernels carry it.
void unloadHandle(int handle, const std::string& kind) {
    auto& s = state();
    const KernelChange change;
    auto it = std::find_if(s.kernels.begin(), s.kernels.end(),
                           [&](const LoadedKernel& k) { return k.handle == handle && k.kind == kind && handle != 0; });
    // The toolkit ignores handles it does not know.
    if (it != s.kernels.end()) s.kernels.erase(it);
}

} // namespace

} // namespace detail

using namespace detail;

// The string works both ways: GET writes it and SET reads it. Unknown operations and unknown
// actions are ignored without a failure.
void erract(std::string_view op, std::string& action) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const std::string o = upper(trim(op));
    if (o == "GET") {
        action = s.action;
    } else if (o == "SET") {
        const std::string a = upper(trim(action));
        if (a == "RETURN" || a == "ABORT" || a == "REPORT" || a == "IGNORE" || a == "DEFAULT") s.action = a;
    }
}

void errdev(std::string_view op, std::string& device) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const std::string o = upper(trim(op));
    if (o == "GET")
        device = s.device;
    else if (o == "SET")
        s.device = trim(device);
}

bool failed() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.failed;
}

// Options other than SHORT and EXPLAIN, not just LONG, return the long message.
std::string getmsg(std::string_view option) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const std::string o = upper(trim(option));
    if (o == "SHORT") return s.shortMessage;
    if (o == "EXPLAIN") return s.shortMessage.empty() ? "" : "Explanation of " + s.shortMessage;
    return s.longMessage;
}

// This locks directly and does not go through entry, which returns at once while a failure is
// pending and so could never clear one.
void reset() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.failed = false;
    s.shortMessage.clear();
    s.longMessage.clear();
}

// To be called before sigerr: once a failure is pending both calls are ignored, so the messages of
// the first failure survive those that follow it.
void setmsg(std::string_view longMessage) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.failed) s.longMessage = std::string(longMessage);
}

void sigerr(std::string_view shortMessage) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.failed) return;
    s.failed = true;
    s.shortMessage = std::string(shortMessage);
}

void furnsh(const std::string& file) {
    entryVoid([&] {
        auto& s = state();
        const KernelChange change;
        // A failed load leaves the kernels loaded before it.
        const auto before = s.kernels;
        // A meta-kernel can fail after several of its files were loaded, so both lists are kept
        // from before the first one. Copying the kernels does not copy the DAF contents, which are
        // shared through pointers.
        const auto pool = s.pool;
        try {
            furnshOne(trim(file), "", 0);
        } catch (...) {
            s.kernels = before;
            s.pool = pool;
            ++s.poolGeneration;
            // Rethrown so that entry can record the failure; without this a failed load would look
            // like a successful one.
            throw;
        }
    });
}

void unload(const std::string& file) {
    entryVoid([&] {
        auto& s = state();
        const KernelChange change;
        const std::string path = trim(file);
        bool text = false;
        // Unloading a meta-kernel unloads the kernels it loaded.
        std::vector<std::string> metas{path};
        // Indexed because push_back may move the vector while it is being walked. If a.tm loads
        // b.tm and b.tm loads c.bsp, unloading a.tm first adds b.tm to the list, and c.bsp then
        // goes because b.tm loaded it.
        for (std::size_t i = 0; i < metas.size(); ++i)
            for (const auto& k : s.kernels)
                if (k.meta == metas[i] && k.kind == "META") metas.push_back(k.path);
        auto removed = std::remove_if(s.kernels.begin(), s.kernels.end(), [&](const LoadedKernel& k) {
            if (!k.furnished) return false;
            const bool hit = k.path == path || std::find(metas.begin(), metas.end(), k.meta) != metas.end();
            if (hit && (k.kind == "TEXT" || k.kind == "META")) text = true;
            return hit;
        });
        s.kernels.erase(removed, s.kernels.end());
        // Done after the erase, since the rebuild reads whatever is still in the list.
        if (text) rebuildPool();
    });
}

void ldpool(const std::string& file) {
    entryVoid([&] {
        auto& s = state();
        loadTextKernel(trim(file), s.pool);
        ++s.poolGeneration;
    });
}

struct PoolSnapshot {
    std::map<std::string, PoolVariable> pool;
};

// The snapshot is a full copy, so later pool changes do not reach it. restorePool copies it back
// in turn, so one snapshot can be restored repeatedly. Both work while a failure is pending.
std::shared_ptr<const PoolSnapshot> savePool() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return std::make_shared<const PoolSnapshot>(PoolSnapshot{s.pool});
}

void restorePool(const PoolSnapshot& snapshot) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.pool = snapshot.pool;
    ++s.poolGeneration;
}

void clpool() {
    entryVoid([&] {
        state().pool.clear();
        ++state().poolGeneration;
    });
}

// Also drops kernels loaded by handle, and works while a failure is pending without clearing it.
// The handle counter is not reset, so an old handle cannot match a kernel loaded afterwards. The
// lock comes before the KernelChange so that both of its counts happen under the mutex.
void kclear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const KernelChange change;
    s.kernels.clear();
    s.pool.clear();
    ++s.poolGeneration;
}

// The loaders return -1 when the load fails, and also, without trying, while an earlier failure is
// pending.
int spklef(const std::string& file) { return entry(-1, [&] { return loadDirect(trim(file), "SPK"); }); }
void spkuef(int handle) { entryVoid([&] { unloadHandle(handle, "SPK"); }); }
int pcklof(const std::string& file) { return entry(-1, [&] { return loadDirect(trim(file), "PCK"); }); }
void pckuof(int handle) { entryVoid([&] { unloadHandle(handle, "PCK"); }); }
int cklpf(const std::string& file) { return entry(-1, [&] { return loadDirect(trim(file), "CK"); }); }
void ckupf(int handle) { entryVoid([&] { unloadHandle(handle, "CK"); }); }

// Takes several kinds in one string, in any case, such as "spk ck". The break counts a kernel once
// even if two words match it, as in "ALL SPK". A meta-kernel counts as META and not as TEXT.
int ktotal(std::string_view kind) {
    return entry(0, [&] {
        std::string k = upper(kind);
        std::istringstream words(k);
        std::vector<std::string> kinds;
        for (std::string w; words >> w;) kinds.push_back(w);
        int count = 0;
        for (const auto& kernel : state().kernels) {
            if (!kernel.furnished) continue;
            for (const auto& w : kinds)
                if (w == "ALL" || w == kernel.kind) {
                    ++count;
                    break;
                }
        }
        return count;
    });
}

// A missing variable or one holding strings gives an empty optional, unlike poolNumbers, which
// fails. The same result comes back while a failure is pending, so it does not by itself prove the
// variable absent.
std::optional<std::vector<double>> gdpool(std::string_view name) {
    return entry<std::optional<std::vector<double>>>(std::nullopt, [&]() -> std::optional<std::vector<double>> {
        const auto* v = poolVariable(std::string(name));
        if (!v || !v->numeric) return std::nullopt;
        return v->numbers;
    });
}

std::optional<std::vector<std::string>> gcpool(std::string_view name) {
    return entry<std::optional<std::vector<std::string>>>(
        std::nullopt, [&]() -> std::optional<std::vector<std::string>> {
            const auto* v = poolVariable(std::string(name));
            if (!v || v->numeric) return std::nullopt;
            return v->strings;
        });
}

// Replaces the whole variable, whatever its type was. PoolVariable starts out numeric, so only
// pcpool has to set the flag.
void pdpool(const std::string& name, const std::vector<double>& values) {
    entryVoid([&] {
        PoolVariable v;
        v.numbers = values;
        state().pool[name] = v;
        ++state().poolGeneration;
    });
}

void pcpool(const std::string& name, const std::vector<std::string>& values) {
    entryVoid([&] {
        PoolVariable v;
        v.numeric = false;
        v.strings = values;
        state().pool[name] = v;
        ++state().poolGeneration;
    });
}

} // namespace SpiceToolkit
