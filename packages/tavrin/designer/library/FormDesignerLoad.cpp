#include "tavrin/designer/library/FormDesignerLoad.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Packages.h"
#include "form-designer/FormDesignerLibrary.h"

namespace tavrin {

namespace {

constexpr char LibraryFile[] = "liborvo-form-designer.so";

designer::IFormDesignerLibrary*& Loaded() {
    static designer::IFormDesignerLibrary* library = nullptr;
    return library;
}

TEvent<designer::IFormDesignerLibrary&>& Loads() {
    static auto& event = *new TEvent<designer::IFormDesignerLibrary&>;
    return event;
}

}  // namespace

designer::IFormDesignerLibrary& FormDesigner() {
    if (auto* library = Loaded())
        return *library;
    // Loaded once and never unloaded: the designer's objects live as long as the IDE.
    const TLibraryModule& module = LoadPackage(LibraryFile);
    const auto entry = reinterpret_cast<decltype(&::FormDesignerLibrary)>(module.FindSymbol("FormDesignerLibrary"));
    if (!entry)
        throw EPackageError(Format("%s has no entry for the IDE", module.FileName()));
    Loaded() = entry();
    // Each use runs once: it registers with the library, which stays.
    Loads().Send(*Loaded());
    Loads().Clear();
    return *Loaded();
}

bool LinksFormDesigner(std::string_view fileName) {
    return IndexText(LibraryFile, NeededLibraries(fileName)) >= 0;
}

designer::IFormDesignerLibrary* LoadedFormDesigner() {
    return Loaded();
}

TEventBase::THandlerId WhenFormDesignerLoads(std::function<void(designer::IFormDesignerLibrary&)> use) {
    if (auto* library = Loaded()) {
        use(*library);
        return 0;
    }
    return Loads().Add(std::move(use));
}

void ForgetFormDesignerUse(TEventBase::THandlerId id) {
    if (id != 0)
        Loads().Remove(id);
}

}  // namespace tavrin
