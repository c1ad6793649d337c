#pragma once

// Runs a step in a child process in which one system call fails, as it does
// on a failing disk: the step runs its real code, only the kernel's answer to
// that call is the error (a seccomp filter gives it). Tests run as root,
// where permissions stop nothing, and no file system here fails on demand.
// The same filter can run, in place of a call, what another process might do
// just then.

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <csignal>
#include <functional>
#include <thread>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The calls that fail: every call of the system call number, or, with an
// argument index, only those whose argument masked with mask equals value
// (its low 32 bits).
struct FailingCall {
    long number = -1;
    int argument = -1;
    uint32_t mask = 0;
    uint32_t value = 0;
};

// The filter that answers each matching call with action and lets every
// other call through.
inline std::array<sock_filter, 8> filterFor(const FailingCall& call, uint32_t action)
{
    const auto nr = uint32_t(call.number);
    // The low half of the argument on a little-endian machine.
    const auto argumentAt = uint32_t(offsetof(seccomp_data, args) + size_t(call.argument < 0 ? 0 : call.argument) * 8);
    const uint8_t skipArgument = call.argument < 0 ? 3 : 0;
    return {{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 5),
        BPF_JUMP(BPF_JMP | BPF_JA, skipArgument, 0, 0),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentAt),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, call.mask),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.value, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, action),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    }};
}

// What step returned in a child process whose setUp succeeded, in 0..254;
// 255 when setUp failed, -1 when the child did not end by itself.
inline int inChild(const std::function<bool()>& setUp, const std::function<int()>& step)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (!setUp())
            _exit(255);
        // _exit: the child leaves without running the test program's exit work.
        _exit(step() & 0xFF);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What step returned in the child, in 0..254; 255 when the filter could not
// be set up, -1 when the child did not end by itself. action is what the
// filter answers the call with; beforeFilter runs in the child first.
inline int inChildWithFilter(const FailingCall& call, uint32_t action, const std::function<bool()>& beforeFilter,
    const std::function<int()>& step)
{
    const auto filtered = [&] {
        std::array<sock_filter, 8> filter = filterFor(call, action);
        const sock_fprog program {static_cast<unsigned short>(filter.size()), filter.data()};
        return beforeFilter() && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
            && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    };
    return inChild(filtered, step);
}

// What step returned in a child where every matching call fails with error.
inline int inChildWhereCallFails(const FailingCall& call, int error, const std::function<int()>& step)
{
    return inChildWithFilter(call, SECCOMP_RET_ERRNO | (uint32_t(error) & SECCOMP_RET_DATA), [] { return true; }, step);
}

// What step returned (in 0..253) in a child where the first matching call
// is answered as answerFirst sets the answer (every later one runs as
// usual). 254 when no matching call was made, 255 when the filter could not
// be set up, -1 when the child did not end by itself: one still waiting for
// the filter's answer after two minutes is ended. answerFirst runs in a
// thread of the child that must make no matching call itself.
inline int inChildAnsweringFirstCall(const FailingCall& call,
    const std::function<void(seccomp_notif_resp&)>& answerFirst, const std::function<int()>& step)
{
    // Counted in the child only, by the thread that answers for the filter.
    static std::atomic<int> matchingCalls {0};
    const auto answered = [&] {
        alarm(120);
        std::array<sock_filter, 8> filter = filterFor(call, SECCOMP_RET_USER_NOTIF);
        const sock_fprog program {static_cast<unsigned short>(filter.size()), filter.data()};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            return false;
        const auto listener
            = int(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
        if (listener < 0)
            return false;
        // The thread makes no matching call itself, so the filter it shares
        // with the step never waits on it.
        std::thread([listener, &answerFirst] {
            for (;;) {
                seccomp_notif request {};
                if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
                    if (errno == EINTR)
                        continue;
                    return;
                }
                seccomp_notif_resp answer {};
                answer.id = request.id;
                if (matchingCalls.fetch_add(1) == 0)
                    answerFirst(answer);
                else
                    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
                (void)ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
            }
        }).detach();
        return true;
    };
    return inChild(answered, [&] {
        const int result = step() & 0xFF;
        return matchingCalls.load() > 0 ? result : 254;
    });
}

// As above, where the first matching call fails with error, as a signal
// arriving in the middle of a call fails it with EINTR, so a call retried
// goes through.
inline int inChildWhereFirstCallFails(const FailingCall& call, int error, const std::function<int()>& step)
{
    return inChildAnsweringFirstCall(call, [error](seccomp_notif_resp& answer) { answer.error = -error; }, step);
}

// As above, where action runs just before the first matching call (as
// another process would do it just then), which then runs as usual.
inline int inChildWhereFirstCallWaitsFor(const FailingCall& call, const std::function<void()>& action,
    const std::function<int()>& step)
{
    return inChildAnsweringFirstCall(call,
        [&action](seccomp_notif_resp& answer) {
            action();
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        },
        step);
}

// What another process does at the moment of the call.
inline void (*meanwhile)() = nullptr;

inline void runMeanwhile(int, siginfo_t*, void* context)
{
    meanwhile();
    // The call itself is skipped and reports success.
#if defined(__x86_64__)
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RAX] = 0;
#elif defined(__aarch64__)
    static_cast<ucontext_t*>(context)->uc_mcontext.regs[0] = 0;
#endif
}

// What step returned in a child where, instead of each matching call, action
// runs (as another process would do it just then) and the call reports
// success; 255 where that cannot be set up.
inline int inChildWhereCallRunsInstead(const FailingCall& call, void (*action)(), const std::function<int()>& step)
{
#if defined(__x86_64__) || defined(__aarch64__)
    const auto trapInstalled = [action] {
        meanwhile = action;
        struct sigaction trap {};
        trap.sa_sigaction = runMeanwhile;
        trap.sa_flags = SA_SIGINFO;
        return sigaction(SIGSYS, &trap, nullptr) == 0;
    };
    return inChildWithFilter(call, SECCOMP_RET_TRAP, trapInstalled, step);
#else
    (void)call, (void)action, (void)step;
    return 255;
#endif
}

} // namespace testsupport
