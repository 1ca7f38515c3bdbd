#pragma once

#include "Model/Log.h"

#include <QLibrary>
#include <QString>

#include <memory>

namespace vsp {

/// Loads the library with this file name ("libxcb.so.1") into `library`, for features most runs never
/// use: a linked library, and all it needs, is mapped and relocated at every start. Every symbol is bound
/// now and none is shared with libraries loaded later. A loaded library is never unloaded (not even when
/// `library` goes), so what it hands out may outlive every caller. False, with the loader's text in
/// `error`, when it cannot be loaded.
inline bool loadLibrary(QLibrary& library, const char* fileName, QString* error)
{
    library.setFileName(QString::fromUtf8(fileName));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    if (!library.load()) {
        *error = library.errorString();
        return false;
    }
    return true;
}

/// Points `into` at the function of this name in the loaded `library`; false, with "<file>: undefined
/// symbol: <name>" in `error`, when the library has none.
template <typename Function>
bool resolve(QLibrary& library, const char* name, Function& into, QString* error)
{
    const QFunctionPointer found = library.resolve(name);
    if (!found) {
        // QLibrary keeps no text for a missing symbol; this is the loader's.
        *error = QStringLiteral("%1: undefined symbol: %2").arg(library.fileName(), QLatin1String(name));
        return false;
    }
    into = reinterpret_cast<Function>(found);
    return true;
}

/// A table of functions from the library with this file name: `find(library, table)` points the table's
/// members at them (with `resolve`). Nothing, with the loader's text in `error`, when the library cannot
/// be loaded or `find` gives false.
template <typename Table, typename Find>
std::unique_ptr<const Table> openTable(const char* fileName, QString* error, Find find)
{
    QLibrary library;
    auto table = std::make_unique<Table>();
    if (!loadLibrary(library, fileName, error) || !find(library, *table)) {
        return nullptr;
    }
    return table;
}

/// The table of functions that `open` makes (a `std::unique_ptr<const Table>`, nothing with the reason
/// in its `QString*` when a library or a function is missing), made by the first call of each `Table` and
/// kept for the process. Blocking and thread-safe; a failure is printed once as `what` failed.
template <typename Table, typename Open>
const Table* openOnce(const QString& what, Open open)
{
    static const Table* const table = [&] {
        QString error;
        const Table* made = open(&error).release();
        if (!made) {
            logFailure(what, error);
        }
        return made;
    }();
    return table;
}

} // namespace vsp
