/*
 * Asks for the class name of a new thread and, where the caller allows it, for a name of the
 * thread itself. The dialog hands its check of the class name to the accept step, and a bad name
 * is reported by throwing. The function at the end copies the answers out only after the dialog
 * was confirmed.
 */
#include "pellam/packages/creators/NewThrd.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "base/Format.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "ui/Forms.h"

namespace pellam {
namespace {

constexpr int HelpContext = 1656;

class TNewThreadModule : public TDialog {
public:
    explicit TNewThreadModule(bool allowNamed) : TDialog("New Thread Object", HelpContext), FAllowNamed(allowNamed) {
        QWidget* names = Panel(Form{{"&Class Name:", FClassName}});
        names->setObjectName("Panel1");
        QWidget* thread = Panel(Form{{"&Thread Name: ", FThreadName}});
        thread->setObjectName("Panel2");
        SetBody(Column{names, FNamedThread, thread, Stretch(), Buttons(Ok | Cancel)});
        FClassName->setFocus();
        OnAccept([this] { Validate(); });
        // Hidden, the two widgets still exist and can be read, which is why ThreadName() tests
        // FAllowNamed as well as the check box.
        if (!allowNamed) {
            FNamedThread->hide();
            thread->hide();
        }
        EnableWith(FNamedThread, {FThreadName});
    }

    std::string ClassName() const { return Trim(Text(FClassName)); }
    // Text typed before the box was cleared again does not count: the name is taken only while the
    // box is checked.
    std::string ThreadName() const { return FAllowNamed && FNamedThread->isChecked() ? Text(FThreadName) : ""; }

private:
    void Validate() {
        try {
            tavrin::ValidateIdent(ClassName(), false);
            // A class of that name would descend from itself, and its unit would not compile.
            if (SameText(ClassName(), "TThread"))
                throw Exception(
                    Format("'%s' is the class that a thread object descends from: give the new class a "
                           "name of its own",
                           ClassName()));
        } catch (const Exception&) {
            // With the whole text selected and focused, the next keystroke replaces the bad name.
            // The rethrow passes the error on; swallowing it here would let a bad name through as
            // if it had been checked.
            FClassName->selectAll();
            FClassName->setFocus();
            throw;
        }
    }

    bool FAllowNamed;
    QLineEdit* FClassName = Edit("NewClassName");
    QCheckBox* FNamedThread = CheckBox("cbNamedThread", "&Named Thread");
    QLineEdit* FThreadName = Edit("leThreadName");
};

}  // namespace

bool CreateNewThreadModule(std::string& className, std::string& threadName, bool allowNamed) {
    className.clear();
    threadName.clear();
    TNewThreadModule dialog(allowNamed);
    if (!dialog.Execute())
        return false;
    className = dialog.ClassName();
    threadName = dialog.ThreadName();
    return true;
}

}  // namespace pellam
