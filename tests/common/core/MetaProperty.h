#pragma once

#include <QMetaProperty>
#include <QObject>

// The property `name` of `object`'s class; an invalid one when it has none.
inline QMetaProperty metaProperty(const QObject &object, const char *name)
{
    const int index = object.metaObject()->indexOfProperty(name);
    return index < 0 ? QMetaProperty() : object.metaObject()->property(index);
}
