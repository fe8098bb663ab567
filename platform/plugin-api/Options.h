#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Variant.h"

class QWidget;

inline namespace dravel {

enum class TOTAOptionKind { Integer = 1, Enumeration = 3, Float = 4, Set = 6, Strings = 7, String = 10 };

struct TOTAOptionName {
    std::string Name;
    TOTAOptionKind Kind;
    bool operator==(const TOTAOptionName&) const = default;
};

/// Values by name. One that is unknown reads as empty, and setting it does nothing.
struct IOTAOptionValues : virtual IInterface {
    virtual std::vector<TOTAOptionName> GetOptionNames() = 0;
    virtual TVariant GetOptionValue(std::string_view valueName) = 0;
    virtual void SetOptionValue(std::string_view valueName, const TVariant& value) = 0;
};

struct IOTAOptions : virtual IOTAOptionValues {
    /// Opens their dialog.
    virtual void EditOptions() = 0;
};

struct IOTAEnvironmentOptions : virtual IOTAOptions {
    using IOTAOptions::EditOptions;
    /// Opens the dialog at a page. An empty area is the one that plug-ins share.
    virtual void EditOptions(std::string_view area, std::string_view pageCaption) = 0;
};

/// A plug-in's page in the environment options dialog. If it also has IOTAOptionValues, those values join the
/// environment options.
struct INTAAddInOptions : virtual IInterface {
    /// The dotted path under which the page hangs; empty for the area that plug-ins share.
    virtual std::string GetArea() = 0;
    /// Empty makes it the page of its area.
    virtual std::string GetCaption() = 0;
    /// Makes the page's contents, or null, each time the dialog opens. The dialog owns them.
    virtual QWidget* CreateFrame() = 0;
    virtual void DialogClosed(bool accepted) = 0;
    /// False keeps the user on the current page.
    virtual bool ValidateContents() { return true; }
    virtual int GetHelpContext() { return 0; }
    virtual bool IncludeInIDEInsight() { return false; }
};

struct INTAEnvironmentOptionsServices : virtual IInterface {
    virtual void RegisterAddInOptions(const Ref<INTAAddInOptions>& addInOptions) = 0;
    virtual void UnregisterAddInOptions(const Ref<INTAAddInOptions>& addInOptions) = 0;
};

}  // namespace dravel
