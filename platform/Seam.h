// A step of the program that a test may stand in for (a question to the user,
// the desktop, the clock, the quit), and the guard a test holds to do so.
#pragma once

#include <functional>
#include <utility>

namespace platform {

template <typename Signature>
class Seam;

// Called like the step it holds: runs the stand-in while one is set, else the
// real step.
template <typename Result, typename... Args>
class Seam<Result(Args...)> {
public:
    using Step = std::function<Result(Args...)>;

    explicit Seam(Result (*realStep)(Args...))
        : real(realStep)
    {
    }
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    Result operator()(Args... args) const
    {
        if (standIn)
            return standIn(std::forward<Args>(args)...);
        return real(std::forward<Args>(args)...);
    }

    // Runs step instead of the real one from now on; returns the stand-in it
    // replaced (empty when the real step ran).
    Step replace(Step step) { return std::exchange(standIn, std::move(step)); }

private:
    Result (*real)(Args...);
    Step standIn;
};

// For a test: step stands in for the seam's own while this lives; what ran
// before comes back when it goes, so no test leaves its stand-in behind.
template <typename Signature>
class StandIn {
public:
    StandIn(Seam<Signature>& seam, typename Seam<Signature>::Step step)
        : seam(seam)
        , before(seam.replace(std::move(step)))
    {
    }
    ~StandIn() { seam.replace(std::move(before)); }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

private:
    Seam<Signature>& seam;
    typename Seam<Signature>::Step before;
};

} // namespace platform
