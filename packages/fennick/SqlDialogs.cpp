/*
 * Shows two modal dialogs for connections: a read-only table of the installed drivers, and a form
 * that asks for the driver and name of a new connection. The driver table is filled in the form's
 * constructor by questions to the live connection. The other dialog gets its drivers from the
 * caller, and GetNewConnectionName reads its controls once it has been accepted.
 */
#include "fennick/SqlDialogs.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "base/Files.h"
#include "fennick/SqlDesign.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace fennick {
namespace {

constexpr int DriverSettingsHelpContext = 6502;
constexpr int NewConnectionHelpContext = 6501;

// A window is moved in screen coordinates, so the owner's corner is mapped first. Without an owner
// the dialog's position is left alone.
void PlaceBelow(QWidget& dialog, QWidget* owner) {
    if (owner)
        dialog.move(owner->mapToGlobal(QPoint(0, 0)) + QPoint(130, 50));
}

// A question the connection cannot answer throws out of the constructor, so the dialog does not
// appear at all.
class TDriverSettingsForm : public TDialog {
public:
    TDriverSettingsForm(const Ref<IPersistentObject>& connection)
        : TDialog("Datavell Driver Settings", DriverSettingsHelpContext) {
        DriverList = new QTreeWidget;
        DriverList->setObjectName("DriverList");
        DriverList->setRootIsDecorated(false);
        DriverList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DriverList->setHeaderLabels({"Driver Name", "Library Name", "Vendor Library"});
        DriverList->setColumnWidth(0, 100);
        DriverList->setColumnWidth(1, 120);
        DriverList->setColumnWidth(2, 120);
        SetBody(Column{Stretch(DriverList), Buttons(Ok | Cancel | Help)});
        setMinimumSize(250, 180);
        SetCaption(Concat({"Datavell Drivers ", AskOne(connection, "DriversFile")}));
        FDriverList = Ask(connection, "Drivers");
        // Holds back repainting while the rows are added, as each row costs a further question to
        // the connection.
        DriverList->setUpdatesEnabled(false);
        for (const auto& driver : FDriverList) {
            const auto info = Ask(connection, "DriverInfo", {driver});
            // Giving the tree as parent appends the row and makes the tree its owner.
            auto* row = new QTreeWidgetItem(DriverList);
            row->setText(0, ToQt(driver));
            // The answer holds the library first and the vendor library second; a shorter answer
            // leaves the cells blank.
            row->setText(1, ToQt(info.size() > 0 ? info[0] : ""));
            row->setText(2, ToQt(info.size() > 1 ? info[1] : ""));
        }
        DriverList->setUpdatesEnabled(true);
    }

private:
    TStrings FDriverList;
    QTreeWidget* DriverList;
};

class TNewConnectionForm : public TDialog {
public:
    explicit TNewConnectionForm(const TStrings& drivers) : TDialog("New Connection", NewConnectionHelpContext) {
        DriverList = ComboBox("DriverList", drivers, -1);
        ConnectionName = Edit("ConnectionName");
        SetBody(Column{Form{{"&Driver Name", DriverList}, {"&Connection Name", ConnectionName}},
                       Buttons(Ok | Cancel | Help)});
        setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
        ConnectionName->setFocus();
    }

    // Public because GetNewConnectionName preselects the driver and reads both controls.
    QComboBox* DriverList;
    QLineEdit* ConnectionName;
};

}  // namespace

// The result of the dialog is not used: OK and Cancel both just close it.
void EditDriverSettings(QWidget* owner, const Ref<IPersistentObject>& connection) {
    TDriverSettingsForm form(connection);
    PlaceBelow(form, owner);
    form.ShowModal();
}

bool GetNewConnectionName(QWidget* owner, const TStrings& driverNames, std::string& driverName,
                          std::string& connectionName) {
    // The first entry of driverNames is not offered; the test for an empty list keeps the start
    // from passing the end.
    const TStrings drivers(driverNames.begin() + (driverNames.empty() ? 0 : 1), driverNames.end());
    TNewConnectionForm form(drivers);
    // Preselects the driver passed in, which must match exactly, case included.
    for (int index = 0; index < static_cast<int>(drivers.size()); ++index)
        if (drivers[index] == driverName)
            form.DriverList->setCurrentIndex(index);
    PlaceBelow(form, owner);
    if (!form.Execute())
        return false;
    const std::string name = FromQt(form.ConnectionName->text());
    // An empty name counts as a cancel even after OK. Both output strings are written only past
    // this point, so they keep their values whenever the answer is false.
    if (name.empty())
        return false;
    connectionName = name;
    driverName = FromQt(form.DriverList->currentText());
    return true;
}

}  // namespace fennick
