#pragma once

// A piece of a test run in a child process: with a time limit, so that a
// start that hangs fails the test instead of stopping the suite, and as a
// user who may not write everywhere, which root (as tests run in CI) is not.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QtTest/QTest>

#include <functional>

struct ChildRun
{
    bool finished = false; // ended by itself within the time limit
    QByteArray output;     // what the body returned
};

#ifdef Q_OS_WIN
// No fork() there: the body runs in this process, with no time limit, as this
// user (a read-only attribute binds every user alike).
inline ChildRun RunInChild(const std::function<QByteArray()>& body, bool = false, int = 5000)
{
    return {true, body()};
}
#else

#include <cstdio>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// The user a child `asOther` runs as: "nobody" for root, the user itself
// otherwise. Permissions bind either.
inline bool MayDropToNobody()
{
    return ::geteuid() == 0 && ::getpwnam("nobody") != nullptr;
}

inline uid_t OtherUid()
{
    return MayDropToNobody() ? ::getpwnam("nobody")->pw_uid : ::geteuid();
}

inline ChildRun RunInChild(const std::function<QByteArray()>& body, bool asOther = false,
                           int timeoutMs = 5000)
{
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::close(fds[0]);
        if (asOther && MayDropToNobody()) {
            const passwd* pw = ::getpwnam("nobody");
            if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 ||
                ::setuid(pw->pw_uid) != 0)
                ::_exit(3);
        }
        const QByteArray out = body();
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + at, size_t(out.size() - at));
            if (n <= 0)
                ::_exit(4);
            at += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QDeadlineTimer deadline(timeoutMs);
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready <= 0)
            break; // out of time
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            run.finished = true;
            break;
        }
        run.output.append(buffer, n);
    }
    ::close(fds[0]);
    if (!run.finished)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.finished = run.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

#endif
