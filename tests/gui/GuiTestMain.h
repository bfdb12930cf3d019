// The registry of the Qt Test classes in this executable.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace guitest {

struct Suite {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};
std::vector<Suite>& Suites();

template <class Test>
struct Register {
    explicit Register(const char* name) {
        Suites().push_back({name, [] { return std::make_unique<Test>(); }});
    }
};

}  // namespace guitest

#define KADENZO_GUI_TEST(Class) static const guitest::Register<Class> kRegister##Class(#Class)
