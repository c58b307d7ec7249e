/*
 * Finds an object's class name at run time from its dynamic type, through the C++ ABI's demangler.
 */
#include "Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

Object::~Object() = default;

QString Object::className() const
{
    return readableTypeName(typeid(*this));
}

QString readableTypeName(const std::type_info &type)
{
    int status = 0;
    // The demangler allocates with malloc, so free() must release the text; on failure the raw
    // name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    // Keep the last scope only: "ns::Outer::Inner" reads as "Inner".
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}
