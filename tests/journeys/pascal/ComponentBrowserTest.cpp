#include "tavrin/editor-core/messages/MsgLines.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/plugins/Trace.h"

namespace {

constexpr std::string_view Shapes = R"(unit Shapes;

interface

type
  TBase = class
    procedure Paint;
    procedure Stop;
    procedure Zoom;
  end;

  TShape = class(TBase)
  private
    FWidth: Integer;
  public
    procedure Draw;
    property Width: Integer read FWidth;
  end;

implementation

procedure TBase.Paint; begin end;
procedure TBase.Stop; begin end;
procedure TBase.Zoom; begin end;
procedure TShape.Draw; begin end;

end.
)";

/// A class browser from outside the IDE, listed under "Experts", that walks TShape of the active project.
class ComponentBrowser : public PascalProjects {
protected:
    ComponentBrowser() {
        WithSettings([&](TRegistryIniFile& settings) {
            settings.WriteString("Experts", "Walker", TestPackage("ComponentWalker"));
        });
    }

    /// What the walk reported, one line a symbol, and whether it walked at all.
    static TStrings Walked() {
        Menu("Help|Walk TShape");
        TStrings lines;
        for (const auto& group : LineBufferList().Items())
            if (group->GetGroupName() == "Component Walker")
                for (const auto& line : group->GetLines())
                    lines.push_back(line->GetLineText());
        return lines;
    }
};

TEST_F(ComponentBrowser, WalksAClassWithItsAncestorsUntilTheCallerStops) {
    Write("Shapes.pas", Shapes);
    const std::string program = WriteProgram("Walk.spr", "", "Shapes in 'Shapes.pas'");
    Run({"-NS", program}, [&] {
        // The class, its own members, then those of its ancestor, up to the one at which the walker fails: the user
        // is shown why, and the walk ends there.
        ExpectMessage("The walker stops at Stop");
        EXPECT_THAT(Walked(), ElementsAre("TShape", "FWidth", "Draw", "Width", "Paint", "Stop", "walked"));
    });
    Run({"-NS"}, [&] { EXPECT_THAT(Walked(), ElementsAre("not walked")) << "without a project"; });
}

}  // namespace
