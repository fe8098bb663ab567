/*
 * Adds two entries to the design-time menu of a TSQLConnection and passes their work to the
 * dialogs in fennick. The editor works on the first selected component only and reaches it through
 * property names, so it needs no connection class. Other indexes go to the base class.
 */
#include <QApplication>

#include "base/Packages.h"
#include "fennick/SqlDesign.h"
#include "fennick/SqlDialogs.h"
#include "plugin-api/DesignEditors.h"

// A design package of another vendor that offers the SQL-driver package's driver settings and new connection
// dialogs on a selected connection.
namespace {

class TConnectionDialogs : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    int GetVerbCount() override { return 2; }
    std::string GetVerb(int index) override {
        if (index == 0)
            return "Driver Settings...";
        if (index == 1)
            return "New Connection...";
        return TSelectionEditor::GetVerb(index);
    }
    void ExecuteVerb(int index, const TDesignSelection& selection) override {
        // front() below needs at least one component.
        if (selection.empty())
            return;
        const auto& connection = selection.front();
        if (index == 0)
            return fennick::EditDriverSettings(QApplication::activeWindow(), connection);
        if (index != 1)
            return TSelectionEditor::ExecuteVerb(index, selection);
        // The first entry stands for "no driver".
        TStrings drivers{""};
        for (const auto& driver : fennick::Ask(connection, "Drivers"))
            drivers.push_back(driver);
        // The present driver goes in as the dialog's starting choice, and the same variable brings
        // the chosen one back; the name starts empty.
        std::string driver = connection->GetPropValue("DriverName");
        std::string name;
        // Nothing has been written to the connection yet, so giving up here leaves its properties
        // as they were.
        if (!fennick::GetNewConnectionName(QApplication::activeWindow(), drivers, driver, name))
            return;
        connection->SetPropValue("DriverName", driver);
        connection->SetPropValue("ConnectionName", name);
        // The designer is told after both properties are set, so it sees the finished change.
        GetDesigner()->Modified();
    }
};

void Register() { RegisterSelectionEditor<TConnectionDialogs>("TSQLConnection"); }

}  // namespace

constexpr TUnit Units[] = {{.Name = "ConnectionDialogs", .Register = Register}};

LINTERA_PACKAGE(Units,
                "Description=Connection dialogs\nFlags=DesigntimeOnly|ppSarvik4\nContains=ConnectionDialogs\n"
                "Requires=Fennick\n")
