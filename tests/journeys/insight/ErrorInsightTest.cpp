#include <QPainter>

#include "controls/VirtualTree.h"
#include "plugin-api/Regions.h"
#include "plugin-api/Services.h"
#include "plugin-api/StructureView.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/insight/errors/ErrorInsite.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "ui/Hints.h"

namespace {

/// Checks syntax as a language would, only more simply: every "!!" is an error. It folds the text as one block.
class TBangChecker : public IOTAModuleRegions, public IOTAModuleErrors {
public:
    TOTARegions GetRegions(std::string_view) override { return {{TOTARegionKind::Method, {7, 0}, {11, 4}, "Main"}}; }

    TOTAErrors GetErrors(std::string_view fileName) override {
        const std::optional<std::string> text = LockEditBuffer(fileName).Text();
        if (!text)
            return {};
        TOTAErrors errors;
        const TStrings lines = SplitLines(*text);
        for (size_t line = 0; line < lines.size(); ++line)
            if (const size_t at = lines[line].find("!!"); at != std::string::npos)
                errors.push_back({"Unexpected '!!'",
                                  {static_cast<int>(line) + 1, static_cast<int>(at)},
                                  {static_cast<int>(line) + 1, static_cast<int>(at) + 2}});
        return errors;
    }
};

/// What a language's structure provider would show: here one row, which the errors come before.
class TOutlineContext : public IOTAStructureContext {
public:
    TOutlineContext() { FRoots.push_back(New<TOutlineNode>()); }

    std::string GetContextIdent() override { return "Outline"; }
    std::string GetStructureType() override { return "Outline"; }
    unsigned GetTreeOptions() override { return 0; }
    int GetRootNodeCount() override { return static_cast<int>(FRoots.size()); }
    Ref<IOTAStructureNode> GetRootNode(int index) override { return FRoots.at(index); }
    void AddRootNode(const Ref<IOTAStructureNode>& node, int index) override {
        FRoots.insert(FRoots.begin() + std::clamp<int>(index, 0, GetRootNodeCount()), node);
    }
    void DeleteRootNode(const Ref<IOTAStructureNode>& node) override { std::erase(FRoots, node); }
    bool SameContext(const Ref<IOTAStructureContext>& other) override { return other.Get() == this; }

private:
    /// A root with one child, "Main".
    struct TOutlineNode : IOTAStructureNode {
        int AddChildNode(const Ref<IOTAStructureNode>&, int) override { return -1; }
        std::string GetCaption() override { return FRoot ? "" : "Main"; }
        int GetChildCount() override { return FRoot ? 1 : 0; }
        Ref<IOTAStructureNode> GetChild(int) override { return FRoot ? New<TOutlineNode>(false) : nullptr; }
        bool GetExpanded() override { return true; }
        void SetExpanded(bool) override {}
        bool GetFocused() override { return false; }
        void SetFocused(bool) override {}
        std::string GetHint() override { return {}; }
        int GetImageIndex() override { return -1; }
        std::string GetName() override { return "Outline"; }
        Ref<IOTAStructureNode> GetParent() override { return nullptr; }
        bool GetSelected() override { return false; }
        void SetSelected(bool) override {}
        int GetStateIndex() override { return -1; }
        intptr_t GetData() override { return FData; }
        void SetData(intptr_t data) override { FData = data; }
        void RemoveChildNode(int) override {}

        explicit TOutlineNode(bool root = true) : FRoot(root) {}
        bool FRoot;
        intptr_t FData = 0;
    };

    std::vector<Ref<IOTAStructureNode>> FRoots;
};

/// Hands over to the main thread in the middle of a parse, once the main thread has begun to close the file.
class THandingOverChecker : public TBangChecker {
public:
    static inline TSignal Entered, Closing;

    TOTAErrors GetErrors(std::string_view fileName) override {
        Entered.Set();
        Closing.Wait();
        Synchronize([] {});
        return TBangChecker::GetErrors(fileName);
    }
};

constexpr std::string_view Unit =
    "unit Unit1;\n\ninterface\n\nimplementation\n\n"
    "procedure Main;\nbegin\n\tWriteLn('one');\n  WriteLn('two');\nend;\n\nend.\n";

class ErrorInsight : public EditorWindow {
protected:
    /// Opens the text with the checker among its module's handlers.
    template <class TChecker = TBangChecker>
    void OpenChecked() {
        const auto events = Service<IModuleEvents>();
        const auto id = events->EvModuleCreated.Add([](TDocModule* module) {
            if (EndsText(module->GetFileName(), ".txt"))
                module->GetModuleIntf()->AddModuleHandler(New<TChecker>());
        });
        ExpectFileDialog({Path("Unit1.txt")});
        Menu("FileOpenItem");
        events->EvModuleCreated.Remove(id);
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
    }

    /// The texts of the errors that the buffer marks, by line; the chain's head is not one.
    static std::vector<std::pair<int, std::string>> Marks() {
        std::vector<std::pair<int, std::string>> marks;
        const TEditorLineMarks& lineMarks = Editor().CurEditView()->GetEditBuffer()->LineMarks();
        for (int line = 1; line <= Editor().EkView()->Editor->NLines; ++line)
            for (const auto& mark : lineMarks.MarksOf(line))
                if (const auto* error = dynamic_cast<const TErrorMark*>(mark.get()); error && !error->IsChainHead())
                    marks.emplace_back(line, error->Text());
        return marks;
    }

    /// The captions of the "Errors" folder; empty when there is none.
    static TStrings ErrorRows() {
        TStrings rows;
        const auto manager = Service<IErrorManager>();
        const Ref<IOTAStructureNode> root = manager ? manager->GetErrors() : nullptr;
        if (!root || root->GetChildCount() == 0)
            return rows;
        const Ref<IOTAStructureNode> folder = root->GetChild(0);
        rows.push_back(folder->GetCaption());
        for (int index = 0; index < folder->GetChildCount(); ++index)
            rows.push_back(folder->GetChild(index)->GetCaption());
        return rows;
    }

    /// The captions of the Structure window's top rows, with the rows below the first.
    static TStrings StructureRows() {
        auto& tree = Get<TVirtualTree>("VirtualStringTree1");
        TStrings rows;
        for (TVirtualNode* node = tree.First(TWalk::Visible); node; node = tree.Next(node, TWalk::Visible))
            rows.push_back(tree.OnGetText(*node, 0));
        return rows;
    }

    /// The hints one pixel left of the underline of the characters, at its first and last pixel, and one right of it.
    static TStrings HintsAt(int line, int start, int after) {
        TEditControl& editor = Editor();
        TEditView& page = *editor.CurEditView();
        const TLineRuler ruler = page.EkView.Editor->Ruler(line);
        const int left = editor.Geometry().XFromCol(ruler.AtIndex(start).Cell),
                  right = editor.Geometry().XFromCol(ruler.AtIndex(after).Cell);
        const std::string text = editor.PageState().TextAtLine(line);
        const QRect row = editor.Geometry().LineRect(line);
        TStrings hints;
        for (const int x : {left - 1, left, right, right + 1}) {
            THintInfo hint;
            hint.CursorPos = QPoint(x, row.center().y());
            for (const auto& mark : page.GetEditBuffer()->LineMarks().MarksOf(line))
                mark->HasHintInfo({page, line, text, row}, 0, hint);
            hints.push_back(hint.HintStr);
        }
        return hints;
    }

    /// Whether some pixel of the line's row, below its text, is red.
    static bool WavyAt(int line) {
        TEditControl& editor = Editor();
        const QRect row = editor.Geometry().LineRect(line);
        const QImage picture = editor.viewport()->grab().toImage();
        for (int y = row.bottom() - 4; y <= row.bottom(); ++y)
            for (int x = editor.Geometry().LeftGutter() + 1; x < row.right(); ++x)
                if (picture.pixelColor(x, y) == QColor(255, 0, 0))
                    return true;
        return false;
    }

    /// Types " !!" at the end of the line, and waits for its wave.
    static void TypeErrorAt(int line) {
        Editor().Navigation().GotoLine(line);
        Press("End");
        Type(" !!");
        WaitFor([line] { return WavyAt(line); });
    }

    /// Of each line, an error typed at its end is the one marked, and goes with the characters that made it.
    static void ExpectMarkedWhereTyped(std::initializer_list<int> lines) {
        for (const int line : lines) {
            TypeErrorAt(line);
            EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(line, testing::HasSubstr("'!'"))));
            Press("BackSpace BackSpace BackSpace");
            WaitFor([] { return Marks().empty(); });
        }
    }

    /// Types, or presses keys, so that a parse follows, and waits until its result has come.
    static void TypeAndPause(std::string_view text, bool keys = false) {
        keys ? Press(text) : Type(text);
        WaitForParse();
        Settle();
    }
};

TEST_F(ErrorInsight, ABrokenLineIsUnderlinedAndListedUntilItIsFixed) {
    Write("Unit1.txt", Unit);
    Run({"-NS"}, [&] {
        OpenChecked();
        Menu("ViewStructureItem");
        Service<IOTAStructureView>()->SetStructureContext(New<TOutlineContext>());
        Editor().setFocus();
        Editor().Navigation().GotoLine(9);
        Press("End");
        TypeAndPause("!!");
        using testing::ElementsAre;
        using testing::Pair;
        EXPECT_THAT(Marks(), ElementsAre(Pair(9, "Unexpected '!!'")));
        EXPECT_THAT(ErrorRows(), ElementsAre("Errors", "Unexpected '!!' at line 9 (9:16)"));
        EXPECT_TRUE(WavyAt(9));
        EXPECT_FALSE(WavyAt(10));
        EXPECT_THAT(HintsAt(9, 16, 18), ElementsAre("", "Unexpected '!!'", "Unexpected '!!'", ""));
        WaitFor([] { return StructureRows().size() == 3; });
        EXPECT_THAT(StructureRows(), ElementsAre("Errors", "Unexpected '!!' at line 9 (9:16)", "Main"));
        Screenshot("error-insight");

        // The entry leads to the error, after a tab that the line's columns expand.
        Press("Ctrl+Home");
        auto& tree = Get<TVirtualTree>("VirtualStringTree1");
        TVirtualNode* entry = tree.Next(tree.First(TWalk::Visible), TWalk::Visible);
        tree.SelectOnly(entry);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(entry).center());
        Settle();
        EXPECT_EQ(Editor().EkView()->Cursor, Editor().EkView()->Editor->ToEdPos({16, 9}));
        EXPECT_GT(Editor().EkView()->Cursor.Col, 17);

        Press("End");
        Press("BackSpace");
        EXPECT_THAT(Marks(), ElementsAre()) << "the wave goes at the first key";
        TypeAndPause("BackSpace", true);
        EXPECT_THAT(Marks(), ElementsAre());
        EXPECT_THAT(ErrorRows(), ElementsAre());
        WaitFor([] { return StructureRows() == TStrings{"Main"}; });
        EXPECT_FALSE(WavyAt(9));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, TurnedOffTheMarksGoAfterTheNextParseAndStayGone) {
    Write("Unit1.txt", ReplaceStr(Unit, "'one'", "'one'!!"));
    Run({"-NS"}, [&] {
        OpenChecked();
        Editor().Navigation().GotoLine(12);
        TypeAndPause(" ");
        EXPECT_EQ(Marks().size(), 1u);
        EnvironmentOptions().EditorOptionsErrorInsight.Set(false);
        EnvironmentOptions().SaveOptions();
        TypeAndPause(" ");
        EXPECT_TRUE(Marks().empty());
        EXPECT_TRUE(ErrorRows().empty());
        ExpectMessage("Save changes", "NoButton");
    });
    Run({"-NS"}, [&] {
        OpenChecked();
        Editor().Navigation().GotoLine(12);
        TypeAndPause(" ");
        EXPECT_TRUE(Marks().empty());
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, APascalSyntaxErrorShowsAfterAPauseAndGoesWhenFixed) {
    Run({"-NS", Write("Unit1.pas", "unit Unit1;\n\ninterface\n\nvar\n  A: Integer;\n\nimplementation\n\nend.\n")}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        Editor().Navigation().GotoLine(6);
        Press("End");
        TypeAndPause("BackSpace", true);
        using testing::ElementsAre;
        using testing::Pair;
        EXPECT_THAT(Marks(), ElementsAre(Pair(8, "Expected ';' but IMPLEMENTATION found")));
        EXPECT_THAT(ErrorRows(), ElementsAre("Errors", "Expected ';' but IMPLEMENTATION found at line 8 (8:0)"));
        EXPECT_TRUE(WavyAt(8));
        Screenshot("pascal-error");
        TypeAndPause(";");
        EXPECT_THAT(Marks(), testing::IsEmpty());
        EXPECT_THAT(ErrorRows(), testing::IsEmpty());
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, APauseInTypingFoldsANewRoutineAndUnderlinesAnError) {
    using namespace std::chrono;
    constexpr std::string_view Declared =
        "unit Unit1;\n\ninterface\n\ntype\n  TFoo = class\n    FA: Integer;\n  end;\n\n"
        "implementation\n\nend.\n";
    Run({"-NS", Write("Unit1.pas", Declared)}, [&] {
        TEkView& page = *Editor().EkView();
        WaitFor([&] { return IsElisionTreePresent(page); });
        // Nothing here asks for a parse: the keys and the pause alone must bring it.
        Editor().Navigation().GotoLine(11);
        Type("procedure Main;\nbegin WriteLn; end;\n");
        WaitFor([&] { return IsStartOfElisionBlock(page, 11); });
        EXPECT_TRUE(IsEndOfElisionBlock(page, 12));

        Editor().Navigation().GotoLine(7);
        Press("End");
        // From before the keys: the pause starts at the last of them, which a loaded machine may take a while to type.
        const auto typed = steady_clock::now();
        Type(" !!");
        EXPECT_FALSE(WavyAt(7)) << "the parse waits for a pause";
        WaitFor([] { return WavyAt(7); });
        EXPECT_GE(steady_clock::now() - typed, milliseconds(400));
        ASSERT_EQ(Marks().size(), 1u);
        EXPECT_EQ(Marks()[0].first, 7);
        EXPECT_THAT(ErrorRows(), testing::ElementsAre("Errors", testing::HasSubstr("at line 7")));
        Screenshot("pascal-error-after-a-pause");

        // The wave goes at the first key, and after the next pause the error stays gone.
        Press("BackSpace BackSpace");
        EXPECT_THAT(Marks(), testing::IsEmpty());
        WaitFor([] { return ErrorRows().empty(); });
        EXPECT_FALSE(WavyAt(7));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, AnErrorInsideARoutineBodyIsUnderlinedUntilItIsDeleted) {
    constexpr std::string_view Source =
        "unit Unit1;\n\ninterface\n\nimplementation\n\nprocedure Main;\nbegin\n  WriteLn('one');\n"
        "  WriteLn('two');\nend;\n\nend.\n";
    Run({"-NS", Write("Unit1.pas", Source)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        TypeErrorAt(9);
        EXPECT_THAT(Marks(),
                    testing::ElementsAre(testing::Pair(9, "Expected a statement but invalid character '!' found")));
        EXPECT_THAT(ErrorRows(), testing::ElementsAre("Errors", testing::HasSubstr("at line 9")));

        Press("BackSpace BackSpace BackSpace");
        WaitFor([] { return ErrorRows().empty(); });
        EXPECT_THAT(Marks(), testing::IsEmpty());
        EXPECT_FALSE(WavyAt(9));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, AnExpressionLeftUnfinishedIsUnderlinedUntilItIsFinished) {
    constexpr std::string_view Source =
        "unit Unit1;\n\ninterface\n\nimplementation\n\nprocedure Main;\nvar\n  Total: Integer;\nbegin\n"
        "  Total := 1;\nend;\n\nend.\n";
    Run({"-NS", Write("Unit1.pas", Source)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        Editor().Navigation().GotoLine(11);
        Press("End");
        Type("\n  Total := Total + ;");
        WaitFor([] { return WavyAt(12); });
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(12, "Expected an expression but ';' found")));
        EXPECT_THAT(ErrorRows(), testing::ElementsAre("Errors", testing::HasSubstr("at line 12")));

        Press("Left");
        Type("1");
        WaitFor([] { return ErrorRows().empty(); });
        EXPECT_THAT(Marks(), testing::IsEmpty());
        EXPECT_FALSE(WavyAt(12));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, AnArgumentLeftOutAfterACommaIsUnderlinedUntilItIsWritten) {
    constexpr std::string_view Source =
        "program Shapes;\n\nprocedure Report(Count, Size: Integer);\nbegin\nend;\n\nbegin\n  Report(1, 2);\nend.\n";
    Run({"-NS", Write("Shapes.pas", Source)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        Editor().Navigation().GotoLine(8);
        Press("End");
        Type("\n  Report(3, );");
        WaitFor([] { return WavyAt(9); });
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(9, "Expected an expression but ')' found")));
        EXPECT_THAT(ErrorRows(), testing::ElementsAre("Errors", testing::HasSubstr("at line 9")));

        Press("Left Left");
        Type("4");
        WaitFor([] { return ErrorRows().empty(); });
        EXPECT_THAT(Marks(), testing::IsEmpty());
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, ADoubleAssignmentAndANameAfterAVariablesTypeAreMarkedWhereFpcStops) {
    constexpr std::string_view Source =
        "unit Unit1;\n\ninterface\n\nimplementation\n\ntype\n  TString = string;\n\nprocedure Main;\nvar\n"
        "  L: TString;\n  I: Integer;\nbegin\n  I := 1;\nend;\n\nend.\n";
    Run({"-NS", Write("Unit1.pas", Source)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        Editor().Navigation().GotoLine(15);
        Press("End");
        Press("Left");
        Type(" := L := 'x'");
        WaitFor([] { return WavyAt(15); });
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(15, "Expected ';' but ':=' found")));
        Press("Home");
        Press("Shift+End");
        Type("  I := 1;");
        WaitFor([] { return ErrorRows().empty(); });

        // The ';' left out after a variable's type is marked on the name that follows, not on the BEGIN below.
        Editor().Navigation().GotoLine(12);
        Press("End");
        Press("BackSpace");
        Type("  Report(L;");
        WaitFor([] { return WavyAt(12); });
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(12, "Expected ';' but an identifier found")));
        EXPECT_FALSE(WavyAt(14));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, CodeThatFpcCompilesIsNotMarkedAndCodeThatItSkipsIsNotChecked) {
    // fpc 3.2.2 compiles this unit for Linux: it skips the {$ELSE} branch.
    constexpr std::string_view Source =
        "unit Unit1;\n\n{$mode fpc}\n\ninterface\n\ntype\n  TRec = record\n    Class: Integer;\n    Is: Boolean;\n"
        "  end;\n\nimplementation\n\nprocedure Main(var R: TRec);\nbegin\n"
        "{$IF defined(LINUX) and (FPC_FULLVERSION >= 30000)}\n  WriteLn('linux');\n{$ELSE}\n  WriteLn('other') !!\n"
        "{$ENDIF}\n  case R.Class of\n    1: WriteLn('one');\n  otherwise begin R.Is := True; end;\n  end;\nend;\n\n"
        "end.\n";
    Run({"-NS", Write("Unit1.pas", Source)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        EXPECT_THAT(Marks(), testing::IsEmpty());
        EXPECT_THAT(ErrorRows(), testing::IsEmpty());
        // An error in the branch that fpc compiles is marked.
        TypeErrorAt(18);
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(18, testing::HasSubstr("'!'"))));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, TheSyntaxModeOfTheUnitDecidesWhichBranchFpcCompiles) {
    // fpc 3.2.2 compiles this unit: {$mode objfpc} defines FPC_OBJFPC and makes Integer 32 bits wide.
    constexpr std::string_view Source =
        "unit Unit1;\n\n{$mode objfpc}\n\ninterface\n\nprocedure Main;\n\nimplementation\n\nprocedure Main;\nbegin\n"
        "{$IFDEF FPC_OBJFPC}\n  WriteLn('objfpc');\n{$ELSE}\n  WriteLn('other') !!\n{$ENDIF}\n"
        "{$IF SizeOf(Integer) = 4}\n  WriteLn('wide');\n{$ELSE}\n  WriteLn('narrow') !!\n{$ENDIF}\nend;\n\nend.\n";
    Run({"-NS", Write("Unit1.pas", Source)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        // An error typed in each branch that fpc compiles is marked, and only there: the skipped branches' are not.
        ExpectMarkedWhereTyped({14, 19});
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, OfIfAndElseIfTheBranchThatFpcCompilesIsChecked) {
    // fpc 3.2.2 compiles this program for Linux: the {$ELSEIF} of the types, the {$ELSE} of the statements.
    constexpr std::string_view Source =
        "program Branches;\n\n{$mode objfpc}\n\ntype\n{$IF defined(WINDOWS)}\n  TShape = record\n    Handle: Pointer;\n"
        "  end !!\n{$ELSEIF defined(LINUX) and (FPC_VERSION >= 3)}\n  TShape = record\n"
        "    Width, Height: Integer;\n  end;\n{$ELSE}\n  TShape = record\n    Other: Byte;\n  end !!\n{$ENDIF}\n\n"
        "var\n  Shape: TShape;\n\nbegin\n{$IF not defined(LINUX) or not declared(Shape)}\n  WriteLn('elsewhere') !!\n"
        "{$ELSEIF FPC_FULLVERSION < 30000}\n  WriteLn('old') !!\n{$ELSE}\n  Shape.Width := 1;\n{$ENDIF}\n"
        "  WriteLn(Shape.Width);\nend.\n";
    Run({"-NS", Write("Branches.pas", Source)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        EXPECT_THAT(Marks(), testing::IsEmpty());
        EXPECT_THAT(ErrorRows(), testing::IsEmpty());
        // An error typed in each branch that fpc compiles is marked.
        ExpectMarkedWhereTyped({12, 29});
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, WhatSystemAndTheUsedUnitsDeclareChoosesTheBranchAndTextAfterADeclarationIsMarked) {
    // fpc 3.2.2 compiles this unit: System declares TObject and SysUtils FreeAndNil, so it skips the {$ELSE}.
    constexpr std::string_view Source =
        "unit Unit1;\n\ninterface\n\nuses SysUtils;\n\ntype\n{$IF declared(TObject) and declared(FreeAndNil)}\n"
        "  TShape = class\n    Width: Integer;\n  end;\n{$ELSE}\n  TShape = class\n    Width: Integer;\n  end !!\n"
        "{$ENDIF}\n\nvar\n  Shape: TShape;\n\nimplementation\n\nend.\n";
    Run({"-NS", Write("Unit1.pas", Source)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        // Once the compiled units have been read, the branch that fpc compiles is checked, and only that one.
        WaitFor([] { return Marks().empty(); });
        ExpectMarkedWhereTyped({10});

        // Characters typed after a variable's ";" are an error where fpc stops.
        TypeErrorAt(19);
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(19, "Illegal character '!'")));
        EXPECT_THAT(ErrorRows(), testing::ElementsAre("Errors", testing::HasSubstr("at line 19")));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A unit that declares TThing, and one that compiles its {$IF} while TThing is declared and its {$ELSE} while not.
constexpr std::string_view ThingDeclarer =
    "unit Unit2;\n\ninterface\n\ntype\n  TThing = class\n  end;\n\nimplementation\n\nend.\n";
constexpr std::string_view ThingUser =
    "unit Unit1;\n\ninterface\n\nuses Unit2;\n\nvar\n{$IF declared(TThing)}\n  Thing: TThing; !!\n{$ELSE}\n"
    "  Thing: Integer; !!\n{$ENDIF}\n\nimplementation\n\nend.\n";

TEST_F(ErrorInsight, WhatAUnitOfTheProjectDeclaresChoosesTheBranch) {
    // fpc 3.2.2 compiles Project1 so: Unit2 declares TThing, so Unit1 skips the {$ELSE}.
    Write("Project1.lpr", "program Project1;\n\nuses Unit1, Unit2;\n\nbegin\nend.\n");
    Write("Unit2.pas", ThingDeclarer);
    Run({"-NS", Write("Unit1.pas", ThingUser)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        // Once Unit2 has been read beside Unit1, the branch that fpc compiles is checked, and only that one.
        WaitFor([] { return Marks().size() == 1 && Marks()[0].first == 9; });
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(9, "Illegal character '!'")));
        Editor().Navigation().GotoLine(9);
        Press("End BackSpace BackSpace BackSpace");
        WaitFor([] { return Marks().empty(); });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ErrorInsight, AnEditOfAUsedUnitChecksTheUnitsThatUseItAgain) {
    // fpc compiles Unit1's {$IF} while Unit2 declares TThing, its {$ELSE} once it does not.
    Write("Project1.lpr", "program Project1;\n\nuses Unit1, Unit2;\n\nbegin\nend.\n");
    const std::string unit2 = Write("Unit2.pas", ThingDeclarer);
    Run({"-NS", unit2, Write("Unit1.pas", ThingUser)}, [&] {
        const auto tabOf = [](std::string_view caption) {
            for (int index = 0; index < Strip().Count(); ++index)
                if (Strip().Caption(index) == caption)
                    return index;
            throw Exception(Format("No tab %s in %s", caption, Tabs()));
        };
        // Unit2's class takes the name, in its line "  TThing = class".
        const auto renameThing = [](std::string_view name) {
            Editor().Navigation().GotoLine(6);
            Press("End Left Left Left Left Left Left Left Left BackSpace BackSpace BackSpace BackSpace BackSpace");
            Type(name);
        };
        ClickTab(tabOf("Unit1"));
        WaitFor([] { return Marks().size() == 1 && Marks()[0].first == 9; });

        // Unit2 renames its class, unsaved: Unit1, not touched, is checked again behind.
        ClickTab(tabOf("Unit2"));
        renameThing("Other");
        ASSERT_EQ(Editor().PageState().TextAtLine(6), "  TOther = class");
        ClickTab(tabOf("Unit1"));
        WaitFor([] { return Marks().size() == 1 && Marks()[0].first == 11; });
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(11, "Illegal character '!'")));

        // Saved, its old name back: the {$IF} again.
        ClickTab(tabOf("Unit2"));
        renameThing("Thing");
        Menu("FileSaveItem");
        ClickTab(tabOf("Unit1"));
        WaitFor([] { return Marks().size() == 1 && Marks()[0].first == 9; });
        EXPECT_THAT(Read("Unit2.pas"), testing::HasSubstr("TThing = class"));
    });
}

TEST_F(ErrorInsight, WhatAUnitThatTheProjectListsElsewhereDeclaresChoosesTheBranch) {
    // fpc compiles the program so: Unit2, which the program finds in another folder, declares TThing.
    Write("Shared/Unit2.pas", ThingDeclarer);
    const std::string program =
        Write("App/App.spr",
              "program App;\n\nuses\n  Unit1 in 'Unit1.pas',\n  Unit2 in '../Shared/Unit2.pas';\n\nbegin\nend.\n");
    Run({"-NS", program, Write("App/Unit1.pas", ThingUser)}, [&] {
        WaitFor([] { return IsElisionTreePresent(*Editor().EkView()); });
        WaitFor([] { return Marks().size() == 1 && Marks()[0].first == 9; });
        EXPECT_THAT(Marks(), testing::ElementsAre(testing::Pair(9, "Illegal character '!'")));
    });
}

TEST_F(ErrorInsight, AFileClosesWhileItsParseHandsOverToTheWindow) {
    Write("Unit1.txt", Unit);
    Run({"-NS"}, [&] {
        OpenChecked<THandingOverChecker>();
        WaitFor([] { return THandingOverChecker::Entered.IsSet(); });
        THandingOverChecker::Closing.Set();
        Menu("FileCloseItem");
        EXPECT_FALSE(FindEditBuffer(Path("Unit1.txt")));
    });
}

}  // namespace
