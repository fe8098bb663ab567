#include <QLineEdit>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QTest>
#include <QToolBar>

#include "controls/VirtualTree.h"
#include "pellam/personality/explorer/PasClassExplorer.h"
#include "pellam/personality/explorer/PasExplorer.h"
#include "pellam/source-model/managers/ModuleRegions.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/structure/ClassStructureView.h"
#include "tavrin/structure/StructureViewForm.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "ui/Menus.h"

namespace {

using testing::ElementsAre;

constexpr std::string_view Unit = R"(unit Unit1;

interface

type
  TBase = class
  end;

  TForm1 = class(TBase)
  private
    FCount: Integer;
    procedure AClick(Sender: TObject);
  public
    property Count: Integer read FCount write FCount;
  end;

implementation

procedure TForm1.AClick(Sender: TObject);
begin
  Inc(FCount);
end;

end.
)";

/// A user who opens a unit and looks at its structure.
class PascalStructure : public EditorWindow {
protected:
    PascalStructure() { Write("Unit1.pas", Unit); }

    void OpenUnit() {
        ExpectFileDialog({Path("Unit1.pas")});
        Menu("FileOpenItem");
    }

    static TVirtualTree& Tree() { return StructureViewForm()->Tree(); }
    /// A row lives until the view next rebuilds its tree, which any turn of the event loop may bring: it is looked up
    /// again after each.
    static TVirtualNode* Row(TVirtualTree& tree, std::string_view caption) {
        return tree.Find([&](TVirtualNode& row) { return tree.OnGetText(row, 0) == caption; });
    }
    /// Opens the folders on the way, as a user clicks their arrows.
    static void Open(TVirtualTree& tree, std::initializer_list<std::string_view> path) {
        for (auto caption : path) {
            WaitFor([&] { return Row(tree, caption); });
            tree.SetExpanded(Row(tree, caption), true);
            Settle();
        }
    }
    static void DoubleClick(TVirtualTree& tree, std::string_view caption) {
        WaitFor([&] { return Row(tree, caption); });
        tree.ScrollIntoView(Row(tree, caption));
        Settle();
        WaitFor([&] { return Row(tree, caption); });
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(Row(tree, caption)).center());
        Settle();
    }
    static int CaretLine() { return Service<IOTAEditorServices>()->GetTopView()->GetCursorPos().Line; }
    static std::string Text() { return Editor().CurEditView()->GetEditBuffer()->GetText(); }
};

TEST_F(PascalStructure, MembersInFoldersFollowTheSource) {
    Run({"-NS"}, [&] {
        OpenUnit();
        TVirtualTree& tree = Tree();
        // Double-clicking a method moves the caret into its body.
        Open(tree, {"Classes", "TForm1(TBase)", "Methods"});
        DoubleClick(tree, "AClick(Sender: TObject)");
        WaitFor([] { return CaretLine() == 21; });

        // A new field after a pause in typing: it appears, and the open folder stays open.
        Open(tree, {"Fields"});
        auto view = Service<IOTAEditorServices>()->GetTopView();
        view->SetCursorPos({1, 12});
        Editor().setFocus();
        Type("    FName: string;\n");
        WaitFor([&] { return Row(tree, "FName: string"); });
        EXPECT_TRUE(Row(tree, "Fields")->Expanded());
        Screenshot("pascal-structure");

        // Renaming a field in the tree renames it in the source, with its property's reader and writer.
        auto* count = Row(tree, "FCount: Integer");
        ASSERT_TRUE(count);
        tree.SelectOnly(count);
        QAction* rename = nullptr;
        for (QAction* action : StructureViewForm()->NodePopupMenu(count)->findChildren<QAction*>())
            if (action->objectName() == "RenameItem" || FromQt(action->text()) == "&Rename")
                rename = action;
        ASSERT_TRUE(rename && rename->isEnabled());
        rename->trigger();
        QLineEdit* editor = nullptr;
        WaitFor([&] { return (editor = tree.findChild<QLineEdit*>()) && editor->isVisible(); });
        EXPECT_EQ(FromQt(editor->text()), "FCount");
        // Typed into the in-place editor, which may not have the focus yet.
        editor->selectAll();
        QTest::keyClicks(editor, "FTotal");
        QTest::keyClick(editor, Qt::Key_Return);
        WaitFor([] { return Text().find("read FTotal write FTotal;") != std::string::npos; });
        EXPECT_NE(Text().find("    FTotal: Integer;"), std::string::npos);
        WaitFor([&] { return Row(tree, "FTotal: Integer"); });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalStructure, AParseThatFindsNoErrorsLeavesTheRowsAlone) {
    Run({"-NS"}, [&] {
        OpenUnit();
        TVirtualTree& tree = Tree();
        Open(tree, {"Classes", "TForm1(TBase)"});
        // What the first parse brought has been shown.
        WaitForParse();
        Settle();
        Settle();
        tree.SelectOnly(Row(tree, "TForm1(TBase)"));
        const QPersistentModelIndex shown = tree.currentIndex();
        ASSERT_TRUE(shown.isValid());

        // Each parse also brings the unit's errors: none, as before. A rebuild would end every row and its index.
        for (int pass = 0; pass < 2; ++pass) {
            WaitForParse();
            Settle();
            Settle();
        }
        EXPECT_TRUE(shown.isValid());
        EXPECT_EQ(FromQt(shown.data().toString()), "TForm1(TBase)");
    });
}

TEST_F(PascalStructure, AFolderThatAnEditBringsTakesItsPlaceAmongTheOthers) {
    Run({"-NS"}, [&] {
        OpenUnit();
        TVirtualTree& tree = Tree();
        WaitFor([&] { return Row(tree, "Classes"); });
        const auto folders = [&] {
            TStrings captions;
            for (int index = 0; index < tree.ChildCount(nullptr); ++index)
                captions.push_back(tree.OnGetText(*tree.Child(nullptr, index), 0));
            return captions;
        };
        // A uses clause, then a variable: each folder comes where it stands when the unit is opened with both.
        auto view = Service<IOTAEditorServices>()->GetTopView();
        view->SetCursorPos({1, 4});
        Editor().setFocus();
        Type("uses\n  SysUtils;\n");
        WaitFor([&] { return Row(tree, "Uses"); });
        view->SetCursorPos({1, 18});
        Type("var\n  Total: Integer;\n");
        WaitFor([&] { return Row(tree, "Variables/Constants"); });
        EXPECT_THAT(folders(), ElementsAre("Classes", "Variables/Constants", "Uses"));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// In the source's order a method stands where its body does, and one not implemented yet where it is declared, above
/// every body: a method typed below one that the class completion gave a body stands above it until it has its own.
TEST_F(PascalStructure, MethodsTypedOneAfterTheOtherStandWhereTheirBodiesAre) {
    Run({"-NS"}, [&] {
        OpenUnit();
        TVirtualTree& tree = Tree();
        Open(tree, {"Classes", "TForm1(TBase)", "Methods"});
        const auto methods = [&] {
            TStrings captions;
            const TVirtualNode* folder = Row(tree, "Methods");
            for (int index = 0; folder && index < folder->ChildCount(); ++index)
                captions.push_back(tree.OnGetText(*tree.Child(folder, index), 0));
            return captions;
        };
        auto view = Service<IOTAEditorServices>()->GetTopView();
        const auto declareAndComplete = [&](int line, std::string_view name) {
            view->SetCursorPos({1, line});
            Editor().setFocus();
            Type(Concat({"    procedure ", name, ";\n"}));
            WaitFor([&] { return Row(tree, name); });
            const TStrings declared = methods();
            Press("Shift+Ctrl+C");
            WaitFor([&] { return Text().find(Concat({"procedure TForm1.", name, ";"})) != std::string::npos; });
            return declared;
        };
        EXPECT_THAT(declareAndComplete(13, "Greet"), ElementsAre("Greet", "AClick(Sender: TObject)"));
        WaitFor([&] { return methods() == TStrings{"AClick(Sender: TObject)", "Greet"}; });
        // Wave below Greet's declaration, before its body is written.
        EXPECT_THAT(declareAndComplete(14, "Wave"), ElementsAre("Wave", "AClick(Sender: TObject)", "Greet"));
        WaitFor([&] { return methods() == TStrings{"AClick(Sender: TObject)", "Greet", "Wave"}; });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalStructure, ClassStructureListsMembersAndTurnsRound) {
    Run({"-NS"}, [&] {
        OpenUnit();
        WaitFor([] { return Row(Tree(), "Classes"); });
        // Until it is first shown the window is not made, and nobody builds its classes.
        EXPECT_FALSE(ClassStructureViewForm());
        EXPECT_EQ(pellam::PasExplorerController()->ClassExplorer().GetRootNode(0)->GetChildCount(), 0);
        Menu("ViewClassStructureItem");
        ASSERT_TRUE(ClassStructureViewForm());
        TClassStructureViewForm& form = *ClassStructureViewForm();
        WaitFor([&] { return form.isVisible(); });
        TVirtualTree& tree = form.Tree();
        // Derived to base: the most derived class is a root, its base below it.
        WaitFor([&] { return Row(tree, "TForm1") && !Row(tree, "TForm1")->Parent(); });
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(Row(tree, "TForm1")).center());
        WaitFor([&] { return form.DetailView().count() == 3; });

        QToolBar& toolbar = form.StructureToolbar();
        QAction* baseToDerived = nullptr;
        for (QAction* action : toolbar.actions())
            if (FromQt(action->text()) == "Base to Derived")
                baseToDerived = action;
        ASSERT_TRUE(baseToDerived);
        QTest::mouseClick(toolbar.widgetForAction(baseToDerived), Qt::LeftButton);
        WaitFor([&] { return Row(tree, "TBase") && !Row(tree, "TBase")->Parent(); });
        WaitFor([&] { return !baseToDerived->isEnabled(); });
        Screenshot("pascal-class-structure");

        // Closing the unit ends its structure.
        ASSERT_EQ(pellam::PasExplorerController()->Models().size(), 1u);
        Menu("FileCloseItem");
        WaitFor([] { return pellam::PasExplorerController()->Models().empty(); });
        WaitFor([] { return !Row(Tree(), "Classes"); });
    });
}

TEST_F(PascalStructure, ShowsTheClassesOfTheBranchThatWhatSystemDeclaresTakesOnceItIsRead) {
    // fpc 3.2.2 compiles the {$IF}, as System declares TObject; the first parse comes before System has been read.
    const std::string unit = Write("Shapes.pas",
                                   "unit Shapes;\n\n{$mode objfpc}\n\ninterface\n\ntype\n{$IF declared(TObject)}\n"
                                   "  TShape = class\n  end;\n{$ELSE}\n  TOther = class\n  end;\n{$ENDIF}\n\n"
                                   "implementation\n\nend.\n");
    Run({"-NS", unit}, [&] {
        TVirtualTree& tree = Tree();
        Open(tree, {"Classes"});
        WaitFor([&] { return Row(tree, "TShape"); });
        EXPECT_FALSE(Row(tree, "TOther"));
    });
}

TEST_F(PascalStructure, TheTreeAndTheFoldsShowOneParseOfTheText) {
    Run({"-NS"}, [&] {
        OpenUnit();
        TVirtualTree& tree = Tree();
        Open(tree, {"Classes", "TForm1(TBase)", "Fields"});
        auto view = Service<IOTAEditorServices>()->GetTopView();
        view->SetCursorPos({1, 12});
        Editor().setFocus();
        Type("    FName: string;\n");
        WaitFor([&] { return Row(tree, "FName: string"); });
        WaitFor([] { return tavrin::IsElisionTreePresent(Editor().CurEditView()->GetEditBuffer()->GetEkView()); });

        // The tree of the unit and the folds come from the same parse, made once after the change.
        const auto models = pellam::PasExplorerController()->Models();
        ASSERT_EQ(models.size(), 1u);
        auto* model = dynamic_cast<pellam::TPasExplorerModel*>(models[0].Get());
        ASSERT_TRUE(model && model->Unit());
        const auto regions = Supports<IOTAModuleRegions>(view->GetBuffer()->GetModule());
        auto* folds = dynamic_cast<pellam::TModuleRegions*>(regions.Get());
        ASSERT_TRUE(folds);
        const tavrin::TParseLock parsing;
        EXPECT_EQ(folds->Manager().UnitSymbol().get(), model->Unit().get());
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalStructure, AUnitNamedOnTheCommandLineGetsItsFoldsWithoutAPause) {
    Run({"-NS", Path("Unit1.pas")}, [&] {
        // No background pass comes from here on: the folds are those that the start itself asked for.
        tavrin::ParseThread->SetDelay(std::chrono::hours(1));
        WaitFor([] { return tavrin::IsElisionTreePresent(Editor().CurEditView()->GetEditBuffer()->GetEkView()); });
    });
}

TEST_F(PascalStructure, ASourceTooLargeToParseSaysSoAndGetsNoFolds) {
    std::string text = "unit Large;\ninterface\nimplementation\n";
    while (std::ssize(text) <= tavrin::MaxBackgroundParseSize)
        text += "procedure P;\nbegin\nend;\n\n";
    Write("Large.pas", text + "end.\n");
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Large.pas")});
        Tolerate("LoadingDialog");
        Menu("FileOpenItem");
        TVirtualTree& tree = Tree();
        WaitFor([&] { return Row(tree, "Too large to show its structure"); });
        WaitForParse();
        Settle();
        EXPECT_FALSE(tavrin::IsElisionTreePresent(Editor().CurEditView()->GetEditBuffer()->GetEkView()));
        Editor().CurEditView()->GetEditBuffer()->SetModified(false);
    });
}

}  // namespace
