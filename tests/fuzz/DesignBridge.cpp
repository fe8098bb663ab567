#include <QWidget>
#include <memory>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/forms/FormStreams.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tests/fuzz/Application.h"
#include "tests/support/StandardPackage.h"

using namespace design;

namespace {

/// The design library of the standard controls, built once, and the widget that its forms show in.
struct TDesigner {
    TDesigner() {
        const ormic::TDesignUnit units[] = {StandardPackageUnit()};
        Runtime.Use(Builder.Build(units));
    }
    const bool Started = (NeedFuzzApplication(), true);
    TTempDirectory Temporary;
    ormic::TDesignLibraryBuilder Builder{Temporary / "design"};
    TDesignRuntime Runtime{Temporary / "cache"};
    QWidget Host;
};

TDesigner* Designer = nullptr;

/// A form that loaded is saved, and what it saves loads and saves again to the same bytes.
void LoadForm(std::string_view stream) {
    auto& runtime = Designer->Runtime;
    TDesignRootRef root;
    try {
        root = runtime.LoadRoot("TForm", stream, &Designer->Host);
    } catch (const EDesignError&) {
        return;
    }
    const std::string saved = root->Save();
    root->Components();
    runtime.Close(*root);
    const auto again = runtime.LoadRoot("TForm", saved, &Designer->Host);
    if (again->Save() != saved)
        std::abort();
    runtime.Close(*again);
}

/// The text names a component class, a property's path and its value, a line each: the value is set on a component
/// of that class on a form, and on the form; a value that was taken is read back, and set again as read, is read the
/// same.
void SetProperty(std::string_view text) {
    const size_t first = text.find('\n');
    const size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
    if (second == std::string_view::npos)
        return;
    const std::string_view className = text.substr(0, first), path = text.substr(first + 1, second - first - 1),
                           value = text.substr(second + 1);
    auto& runtime = Designer->Runtime;
    const auto& library = runtime.Library();
    const auto form = runtime.CreateRoot("TForm", "TForm1", &Designer->Host);
    try {
        const THandle component = library.CreateComponent(form->Handle(), className);
        for (const THandle target : {component, form->Handle()}) {
            try {
                library.SetProperty(target, path, value);
            } catch (const EDesignError&) {
                continue;
            }
            const std::string read = library.GetProperty(target, path);
            library.SetProperty(target, path, read);
            if (library.GetProperty(target, path) != read)
                std::abort();
        }
        form->Save();
    } catch (const EDesignError&) {
    }
    runtime.Close(*form);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Designer = new TDesigner;  // Lives as long as the process: the library is never unloaded.
    return 0;
}

/// The first byte chooses what the rest is: a binary form stream, a form as text, or a property to set.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: LoadForm(rest); break;
        case 1: try { LoadForm(ObjectTextToBinary(rest));
            } catch (const EConvertError&) {
            }
            break;
        default: SetProperty(rest);
    }
    return 0;
}
