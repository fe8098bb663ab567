#pragma once

#include <functional>
#include <string_view>

#include "base/Event.h"

namespace designer {
class IFormDesignerLibrary;
}

namespace tavrin {

/// The form designer's library, loaded by the first call through the package loader. The IDE links none of it, so
/// that a start that designs nothing maps none of it; throws EPackageError when it cannot be loaded.
designer::IFormDesignerLibrary& FormDesigner();
/// Whether the library maps the form designer's with it, so that loading it loads the designer; read from the file
/// without loading it. Throws EPackageError.
bool LinksFormDesigner(std::string_view fileName);
/// Null until it has loaded.
designer::IFormDesignerLibrary* LoadedFormDesigner();

/// Hands the library to `use` once it has loaded: at once when it has, else when it loads. What registers with the
/// designer at start-up goes through here, so that it costs nothing until a form is designed. Answers the id that
/// ForgetFormDesignerUse takes, 0 when `use` ran at once.
TEventBase::THandlerId WhenFormDesignerLoads(std::function<void(designer::IFormDesignerLibrary&)> use);
/// A use that has not run yet runs no more.
void ForgetFormDesignerUse(TEventBase::THandlerId id);

/// Runs `then` on the main thread once the library is mapped, so that FormDesigner() only starts it: at once when it
/// has loaded, else after a worker thread has read its files and mapped it, while the window goes on under the wait
/// cursor. A step that is about to make or show a form goes on from here, where the first call into the library would
/// hold the window while its file is read and its symbols bound. The calls run in the order asked for; one waiter has
/// one call waiting, a later one taking the earlier one's place. `then` runs also when the library cannot be mapped:
/// FormDesigner() then throws why.
void WhenFormDesignerMapped(std::function<void()> then, const void* waiter = nullptr);
/// Calls wait for WhenFormDesignerMapped.
bool FormDesignerMapping();
/// Whether FormDesigner() only starts the library, which has loaded or been mapped: what shows a form now holds the
/// window for no reading of files.
bool FormDesignerMapped();
/// Whether the library had been mapped on the worker when it loaded, so that its load read none of its files on the
/// main thread. False until it has loaded.
bool FormDesignerLoadedMapped();
/// The IDE starts: calls are taken again after an earlier end in the same process.
void StartFormDesignerMapping();
/// The IDE ends: the calls that wait for the mapping are dropped, none is taken from then on, and the worker that maps
/// the library is waited for, so that nothing of it runs on as the services go. Done as the event loop ends, and by
/// the designer's finalization for a run that has none.
void EndFormDesignerMapping();

}  // namespace tavrin
