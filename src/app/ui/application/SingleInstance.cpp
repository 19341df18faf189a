/*
 * Passes the arguments of a later start to the first one over a local socket. forward() connects,
 * writes one serialized string list and disconnects; the listening side gathers bytes until the
 * disconnect, then decodes them and emits argumentsReceived. The end of the connection marks the
 * end of the message. Call forward() first and listen() only when it returns false, because
 * listen() removes an existing socket of that name when its first try fails.
 */
#include "app/ui/application/SingleInstance.hpp"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include <optional>

#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/Paths.hpp"

namespace Corvale {

namespace {

constexpr int connectTimeout = 2000; // ms: a listening instance answers at once
constexpr int writeTimeout = 5000;

// The arguments of a later start: a QDataStream string list. Its count is
// checked against the bytes received before anything is reserved for it.
std::optional<QStringList> readArguments(const QByteArray& message) {
    QDataStream in(message);
    // With 20 bytes received, (20 - 4) / 4 allows at most 4 strings, so a count of 5 is refused. A
    // message under 4 bytes already fails the status test, so the subtraction is not reached.
    quint32 count = 0;
    in >> count;
    // Each string takes at least its 4-byte length.
    if (in.status() != QDataStream::Ok || count > quint32(message.size() - 4) / 4) return std::nullopt;
    QStringList arguments;
    for (quint32 i = 0; i < count; ++i) {
        QString argument;
        in >> argument;
        if (in.status() != QDataStream::Ok) return std::nullopt;
        arguments.append(argument);
    }
    return arguments;
}

} // namespace

QString SingleInstance::serverName() {
    const auto home = QString::fromStdString(Support::Paths::applicationSupportDirectory().string());
    // Hashing gives a short name of plain hex digits whatever characters the path holds.
    const auto digest = QCryptographicHash::hash(home.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QString("corvale-%1-%2").arg(qulonglong(getuid())).arg(QString::fromLatin1(digest));
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forward(const QStringList& arguments) const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(connectTimeout)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(writeTimeout)) return false;
    socket.disconnectFromServer();
    // The disconnect may already be complete here; waiting is only valid while the socket is not
    // yet unconnected.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(writeTimeout);
    return true;
}

bool SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Left behind by an instance that ended without closing it.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) {
            Support::namedLogger<"CorvaleApp">()
                ->error("Cannot listen for later starts: {}", server_->errorString().toStdString());
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (auto* socket = server_->nextPendingConnection()) {
            // Shared by both lambdas below, so the bytes outlive this loop and each connection has
            // its own.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                // Takes bytes not yet read, so that the message is whole before it is decoded.
                buffer->append(socket->readAll());
                socket->deleteLater();
                if (const auto arguments = readArguments(*buffer))
                    emit argumentsReceived(*arguments);
                else
                    Support::namedLogger<"CorvaleApp">()
                        ->warn("Ignored a message of {} bytes from a later start", buffer->size());
            });
        }
    });
    return true;
}

} // namespace Corvale
