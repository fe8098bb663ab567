/*
 * Lets the user edit the list that a configuration has for an option, with the inherited items
 * shown below for reading only. InheritedListDialog gathers both, runs a TOrderedListEditDlg, and
 * changes nothing before the user accepts. The inherit flag then goes directly into the
 * configuration, while the edited items are returned as one string. Path lists are converted for
 * display first and made relative to the project again at the end.
 */
#include "tavrin/build/list-editors/InheritedListEditor.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Menus.h"

namespace tavrin {

namespace {

Ref<IBuildConfiguration> SourceOfInheritance(IBuildConfiguration& config) {
    // Option sets take precedence over the parent, and the first one gives the name. The answer
    // can be null when there is neither, so both callers test it.
    if (config.HasOptionSets())
        return config.GetReferences().front();
    return config.GetParent();
}

/// The items as the user reads them: the project file keeps relative folders with "\", the user has "/".
TStrings AsShown(IOTAProjectOption& option, TStrings items) {
    // Other lists are left alone, as a "\" in them need not be a folder separator.
    if (IsPathList(option))
        std::ranges::transform(items, items.begin(), [](const std::string& path) { return NativePath(path); });
    return items;
}

/// What the configuration gets from elsewhere, each source under a heading.
TStrings InheritedLines(const TOptionContext& context, TOptionEditor& row, char delimiter) {
    TStrings lines;
    const auto add = [&](const std::string& heading, const TStrings& items) {
        // An empty line separates a source from the one before it, but does not open the list.
        if (!lines.empty())
            lines.emplace_back();
        lines.push_back(heading + ":");
        lines.insert(lines.end(), items.begin(), items.end());
    };
    const auto itemsOf = [&](const Ref<IProperty>& gathered) {
        // A row without such a property, or a property without a value, simply yields no items.
        return gathered ? SplitList(gathered->GetEditValue().value_or(""), delimiter) : TStrings();
    };
    if (const auto source = SourceOfInheritance(*context.Config))
        add("From " + DisplayNameOf(*source),
            AsShown(*context.Option, context.Config->InheritedValues(context.Option->Name(), true)));
    // These two sources get a heading only when they have items, whereas the configuration's
    // source is named above even if its list is empty.
    if (const TStrings items = itemsOf(row.AggregateProperty()); !items.empty())
        add("From " + As<IOptionAggregator>(&row)->Location(), items);
    if (const TStrings items = itemsOf(row.EnvOptionProperty()); !items.empty())
        add(row.EnvOptionProperty()->GetName(), items);
    return lines;
}

}  // namespace

bool IsPathList(IOTAProjectOption& option) {
    const auto argument = option.Argument();
    return argument &&
           TOTAOptionArgumentTypes{TOTAOptionArgumentType::FileList, TOTAOptionArgumentType::DirectoryList}.Has(
               argument->GetType());
}

std::optional<std::string> InheritedListDialog(const TOptionContext& context, TOptionEditor& row) {
    IOTAProjectOption& option = *context.Option;
    IBuildConfiguration& config = *context.Config;
    const auto list = Supports<IOTAListArgument>(option.Argument());
    // Options that are not lists are answered as if cancelled, before any dialog appears.
    if (!list)
        return std::nullopt;
    const std::string projectFile = context.Project ? context.Project->GetFileName() : "";
    const auto source = SourceOfInheritance(config);
    const bool merged = config.GetMerged(option.Name());

    // Without a source the box is checked but disabled, and the test after the dialog then skips
    // it, so this display state is not stored.
    QCheckBox* inherit = CheckBox(
        "cbInherit",
        source ? Format("Inherit &values from \"%s\"", EscapeHotkeys(DisplayNameOf(*source))) : "Inherit &values",
        merged || !source);
    inherit->setEnabled(source && list->AllowsMerging());
    QListWidget* inherited = ListBox("lbInherited", InheritedLines(context, row, list->ValueDelimiter()));
    inherited->setSelectionMode(QAbstractItemView::NoSelection);
    inherited->setMaximumHeight(8 * inherited->fontMetrics().height());
    EnableWith(inherit, {inherited});

    TOrderedListEditDlg dialog(AsShown(option, config.GetValues(option.Name(), false)),
                               {.Caption = option.Description(),
                                .LabelText = EscapeHotkeys(option.LongDescription()),
                                .ValidatePaths = list->GetType() == TOTAOptionArgumentType::DirectoryList,
                                .Browse = IsPathList(option),
                                .BaseDir = ExtractFilePath(projectFile)},
                               Panel(Column{HorizontalLine(), inherit, inherited}));
    dialog.setObjectName("InheritedListEditDlg");
    if (IsPathList(option))
        dialog.OnAccept([&] { std::ranges::for_each(dialog.Values(), CheckValidFileName); });
    // Leaves before the inherit flag is written, so cancelling changes nothing in the
    // configuration.
    if (!dialog.Execute())
        return std::nullopt;

    // Written only when the user really changed it, which avoids storing a flag that merely
    // repeats the present state.
    if (inherit->isEnabled() && inherit->isChecked() != merged)
        config.SetMerged(option.Name(), inherit->isChecked());
    TStrings items = dialog.Values();
    if (IsPathList(option) && !projectFile.empty())
        for (std::string& item : items)
            if (const std::string relative = MakeRelativePath(projectFile, item); IsAbsolutePath(item))
                item = relative.empty() ? "." : relative;
    // The delimiter comes from the option, as the list need not be separated by ";".
    return Join(items, std::string(1, list->ValueDelimiter()));
}

}  // namespace tavrin
