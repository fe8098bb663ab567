#pragma once

#include <memory>
#include <optional>

#include "base/Interfaces.h"
#include "base/Text.h"

/// The "$(NAME)" macros of build events and custom tools. Names ignore case. Main thread only.
namespace tavrin {

class TCustomFileEntry;
struct ICustomProject;

class TIDEMacro {
public:
    /// Without a personality it serves all.
    TIDEMacro(std::string_view name, std::string_view description, std::string_view personality = {})
        : Name(name), Desc(description), Personality(personality) {}
    virtual ~TIDEMacro() = default;

    /// The entry is that of the file which the command is about; both may be null. By default it stays as written.
    virtual std::string Expand(TCustomFileEntry* entry, ICustomProject* project) const;

    const std::string Name, Desc, Personality;
};

/// The project's property of that name.
class TMSBuildMacro : public TIDEMacro {
public:
    explicit TMSBuildMacro(std::string_view name);
    std::string Expand(TCustomFileEntry* entry, ICustomProject* project) const override;
};

struct IMacroExpansionListener : virtual IInterface {
    /// A value takes the place of the macro's own.
    virtual std::optional<std::string> MacroExpanding(const TIDEMacro& macro, TCustomFileEntry* entry,
                                                      ICustomProject* project) = 0;
};

/// The registry of the macros, which starts with the built-in ones. Offered as `Service<TIDEMacros>()` from the
/// macros' start to their end; while none is, a command's macros stand as they are written.
class TIDEMacros : public virtual IInterface {
public:
    /// With the built-in macros.
    TIDEMacros();

    /// Of several with one name, the last that suits the project counts.
    const TIDEMacro& Add(std::unique_ptr<TIDEMacro> macro);
    void Remove(const TIDEMacro& macro);
    const TIDEMacro* FindMacro(std::string_view name, ICustomProject* project) const;
    /// One for each name, sorted.
    std::vector<const TIDEMacro*> GetMacros(ICustomProject* project) const;

    /// "$$" gives "$". What is left after the macros is looked up in the environment. Throws for a missing ")".
    std::string ExpandMacros(std::string_view fileName, std::string_view text, ICustomProject* project) const;
    /// The value of one macro as it stands, or nothing when there is none of that name.
    std::optional<std::string> MacroValue(std::string_view name, std::string_view fileName,
                                          ICustomProject* project) const;

    /// The one added last is asked first.
    void AddListener(Ref<IMacroExpansionListener> listener) { FListeners.push_back(std::move(listener)); }
    void RemoveListener(const Ref<IMacroExpansionListener>& listener) { std::erase(FListeners, listener); }

private:
    std::string ValueOf(std::string_view name, TCustomFileEntry* entry, ICustomProject* project) const;

    TTextMap<std::vector<std::unique_ptr<TIDEMacro>>> FMacros;
    std::vector<Ref<IMacroExpansionListener>> FListeners;
};

void InitIDEMacros();
void DoneIDEMacros();

}  // namespace tavrin
