#pragma once

// The program of driven_program.cpp, run as a child process by the tests that
// need a whole process: a kill and a restart, a second start, a signal.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <csignal>

// The program driven through its standard input, in a folder of its own.
class Driven
{
public:
    explicit Driven(const QString& dir, const QString& display = QString())
    {
        m_process.setWorkingDirectory(dir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!display.isEmpty()) {
            env.insert(QStringLiteral("DISPLAY"), display);
            // The X client libraries keep a little memory to the end; that is
            // not this program's leak, and it would turn the exit code to 1.
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(MIRELDA_DRIVEN), QStringList());
    }
    ~Driven()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool waitFor(const QString& line)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            while (m_process.canReadLine()) {
                const QString got = QString::fromUtf8(m_process.readLine()).trimmed();
                m_seen << got;
                if (got == line)
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(200);
        }
        return false;
    }
    void send(const QString& line) { m_process.write((line + u'\n').toUtf8()); }
    bool waitForEnd() { return m_process.waitForFinished(20000); }
    void terminate() { signal(SIGTERM); }
    void signal(int which) { ::kill(pid_t(m_process.processId()), which); }
    QProcess& process() { return m_process; }
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }
    QStringList seen() const { return m_seen; }

private:
    QProcess m_process;
    QStringList m_seen;
};
