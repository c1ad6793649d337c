#pragma once

// Steps that a test runs in a copy of its own test program, which it starts
// (a pass without TMPDIR, a copy that reaps the folders of dead copies):
// tests only in such a copy, so that no ordinary run lists, runs or skips
// them, and a real skip never hides among them.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace testsupport {

// The argument that makes a test program a started copy that adds the step
// it names ("Suite.Name") as a test.
inline constexpr char kChildStepArgument[] = "--halvora_child_step=";

// Each step known, by "Suite.Name", with what adds it as a test.
inline std::map<std::string, std::function<void()>>& childSteps()
{
    static std::map<std::string, std::function<void()>> steps;
    return steps;
}

// Makes a step known; for the initializer of a namespace-scope constant.
inline bool addChildStep(const std::string& name, std::function<void()> registration)
{
    childSteps()[name] = std::move(registration);
    return true;
}

// The arguments that start a copy of this test program running the step
// name alone.
inline QStringList childStepArguments(const std::string& name)
{
    const QString step = QString::fromStdString(name);
    return {kChildStepArgument + step, "--gtest_filter=" + step};
}

// In a copy started with childStepArguments, adds the step it names as a
// test; nothing in an ordinary run. False, said on stderr, when the step
// named is not known.
inline bool addRequestedChildStep(int argc, char** argv)
{
    const std::string prefix = kChildStepArgument;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.compare(0, prefix.size(), prefix) != 0)
            continue;
        const auto step = childSteps().find(argument.substr(prefix.size()));
        if (step == childSteps().end()) {
            std::fprintf(stderr, "no such step: %s\n", argument.c_str());
            return false;
        }
        step->second();
    }
    return true;
}

} // namespace testsupport

// Defines a step run only in a started copy, as TEST_F defines a test: the
// body follows, a member of a class derived from Fixture.
#define HALVORA_CHILD_STEP_IN(Suite, Name, Fixture)                                                                  \
    class Suite##_##Name##_ChildStep : public Fixture {                                                              \
    public:                                                                                                          \
        void TestBody() override;                                                                                    \
    };                                                                                                               \
    [[maybe_unused]] const bool Suite##_##Name##_childStepKnown = ::testsupport::addChildStep(#Suite "." #Name, [] { \
        ::testing::RegisterTest(#Suite, #Name, nullptr, nullptr, __FILE__, __LINE__,                                 \
                                []() -> Fixture* { return new Suite##_##Name##_ChildStep; });                        \
    });                                                                                                              \
    void Suite##_##Name##_ChildStep::TestBody()

#define HALVORA_CHILD_STEP_F(Fixture, Name) HALVORA_CHILD_STEP_IN(Fixture, Name, Fixture)
#define HALVORA_CHILD_STEP(Suite, Name) HALVORA_CHILD_STEP_IN(Suite, Name, ::testing::Test)
