#pragma once

#include <memory>
#include <string>

#include "form-designer/properties/PropKinds.h"
#include "form-designer/sprigs/Sprigs.h"
#include "plugin-api/DesignEditors.h"
#include "quenmar/SiteEdit.h"
#include "quenmar/WebSprig.h"

/// The designer's editors of the web components: value lists for the names that components refer to by text,
/// the local-menu commands of adapters, user lists and page producers, and the structure view's nodes of adapters
/// and their fields and actions.
namespace quenmar {

void RegisterSiteEditors();
void RegisterSiteSprigs();

/// The adapter that a component names in its "Adapter" property, or the one it lies in.
Ref<IDesignComponent> OwnAdapter(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& component);
/// The adapter of the nearest of the component's parents that is one or shows one (by its "Adapter" or its display
/// component), the component not included.
Ref<IDesignComponent> EnclosingAdapter(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component);

#define QUENMAR_STRING_PROPERTY(Name)                           \
    class Name : public TStringProperty {                       \
    public:                                                     \
        using TStringProperty::TStringProperty;                 \
        TPropertyAttributes GetAttributes() override;           \
        TStrings GetValues() override;                          \
    }

QUENMAR_STRING_PROPERTY(TAdapterModeProperty);
QUENMAR_STRING_PROPERTY(TScriptEngineProperty);
QUENMAR_STRING_PROPERTY(TAdapterFieldNameProperty);
QUENMAR_STRING_PROPERTY(TAdapterActionNameProperty);
QUENMAR_STRING_PROPERTY(TAdapterActionNameActionNameProperty);
QUENMAR_STRING_PROPERTY(TAdapterAvailableFieldNameProperty);
/// The fields of a values list's data set.
QUENMAR_STRING_PROPERTY(TItemsFieldProperty);
#undef QUENMAR_STRING_PROPERTY

/// A page producer's template file, chosen in a file dialog among the HTML files. A file in the module's folder or
/// below it is named relative to that folder, where the program looks for it.
class THTMLFilePropertyEditor : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
    /// What the dialog offers: the extensions of the "HTML" file type, then any file.
    static std::string FileFilter();

protected:
    virtual std::string DialogTitle() const { return "Open HTML File"; }
    virtual std::string DialogFilter() const { return FileFilter(); }
};

/// An adapter page producer's style sheet, chosen in the same way among the style sheets.
class TStylesFilePropertyEditor : public THTMLFilePropertyEditor {
public:
    using THTMLFilePropertyEditor::THTMLFilePropertyEditor;

protected:
    std::string DialogTitle() const override { return "Open Style Sheet"; }
    std::string DialogFilter() const override { return "Style sheets (*.css)|*.css|Any file (*)|*"; }
};

/// The components that show an adapter (field groups, grids) on the same page as the edited one.
class TAdapterDisplayComponentProperty : public TComponentProperty {
public:
    using TComponentProperty::TComponentProperty;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override;
};

/// A page producer's web components: "..." opens the page's editor.
class TWebSiteItemsPropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void Edit() override;
};

/// Components of the classes that the property's objects can refer to.
class TAdapterComponentProperty : public TComponentProperty {
public:
    using TComponentProperty::TComponentProperty;
    TStrings GetValues() override;
};

/// The components of the module that give XML data, such as XML brokers.
class TXMLDataComponentProperty : public TComponentProperty {
public:
    using TComponentProperty::TComponentProperty;
    TStrings GetValues() override;
};

/// The XML brokers of the module.
class TXMLBrokerComponentProperty : public TComponentProperty {
public:
    using TComponentProperty::TComponentProperty;
    TStrings GetValues() override;
};

/// Other data-set adapters only; an adapter is not its own master.
class TMasterAdapterComponentProperty : public TComponentProperty {
public:
    using TComponentProperty::TComponentProperty;
    TStrings GetValues() override;
    void SetValue(std::string_view value) override;
};

/// "Fields Editor..." and "Actions Editor...".
class TAdapterFieldsComponentEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 2; }
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
};

/// "Fields Editor..." of a field group or a grid, "Actions Editor..." of a command group or a grid's command
/// column: the window of the web components that show the adapter's fields or actions there.
class TWebItemGroupComponentEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
};

/// "UserItems Editor...".
class TWebUserListComponentEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
};

/// "Web Page Editor...": the producer's page, its script run.
class TWebSitePageEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
};

// Structure view

/// A field or an action: below its adapter's list, in the list's order; it moves by drag and drop.
class TWebComponentChildSprig : public TWebComponentSprig {
public:
    using TWebComponentSprig::TWebComponentSprig;
    /// The adapter's lists show it; its own place below the adapter stays empty.
    bool Hidden() const override;
    bool DragOver(const TSprig& dragged) const override;
    bool DragDrop(TSprig& dragged) override;
    void PrepareMenu(QMenu& menu) override;
};

/// An adapter, with one list for its fields and one for its actions.
class TSiteDataFieldsContainerSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    void FigureChildren() override;
    bool SortsChildren() const override { return false; }
};

/// A data-set adapter: below its data set, marked while it has none; a data set dropped on it becomes its data set.
class TWebDataSetAdapterSprig : public TSiteDataFieldsContainerSprig {
public:
    using TSiteDataFieldsContainerSprig::TSiteDataFieldsContainerSprig;
    Ref<IPersistentObject> FigureParent() const override;
    bool Problem() const override;
    bool DragOver(const TSprig& dragged) const override;
    bool DragDrop(TSprig& dragged) override;
    bool DragOverTo(const TSprig& parent) const override;
    bool DragDropTo(TSprig& parent) override;
    /// A new adapter may also be made on a data set's row, whose data set it then takes.
    bool PaletteOverTo(const TSprig& parent, std::string_view className) const override;

private:
    Ref<IDesignComponent> DataSet() const;
    bool TakeDataSet(const Ref<IDesignComponent>& dataSet);
};

/// The fields or actions of an adapter: "<Collection.Data>", "<Collection.Actions>". Its local menu has "Restore
/// Defaults" of the one selected field or action below it.
class TSiteItemsComponentListSprig : public TAbstractWebComponentListSprig {
public:
    TSiteItemsComponentListSprig(TRootSprig& root, Ref<IDesignComponent> adapter, TWebItemKind kind);
    TWebItemKind Kind() const { return FKind; }
    void FigureChildren() override;
    bool DragOver(const TSprig& dragged) const override;
    bool DragDrop(TSprig& dragged) override;

private:
    TWebItemKind FKind;
};

}  // namespace quenmar
