#pragma once
// One running corvale-app per user and CORVALE_HOME: the first start listens
// on a local socket named after both; a later start hands its arguments to
// it and ends. Two homes (two users, or tests with their own CORVALE_HOME)
// never meet.
//
//   SingleInstance instance;
//   if (instance.forward(arguments)) return 0;
//   instance.listen();
//   connect(&instance, &SingleInstance::argumentsReceived, ...);

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace Corvale {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // "corvale-<user>-<digest of the Application Support directory>".
    static QString serverName();

    explicit SingleInstance(QString name = serverName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands the arguments to the running instance; false when none listens.
    bool forward(const QStringList& arguments) const;
    // Takes the name for this process (a socket left by an instance that
    // crashed is removed first); false when it cannot.
    bool listen();
    const QString& name() const { return name_; }

  signals:
    // Arguments a later start handed over.
    void argumentsReceived(const QStringList& arguments);

  private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace Corvale
