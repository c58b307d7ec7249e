#pragma once

#include <QString>

#include <typeinfo>

// The root of the program's own non-Qt object classes: anything that a keyed list
// holds or an argument list names by its class.
class Object
{
public:
    virtual ~Object();

    // The class name as written in the source, without namespaces or decorations.
    QString className() const;
};

// The readable name of a C++ type, as className() gives it.
QString readableTypeName(const std::type_info &type);
