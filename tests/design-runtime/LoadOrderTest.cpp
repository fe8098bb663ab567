#include <regex>

#include "base/forms/FormStreams.h"
#include "design-runtime/CallWatch.h"
#include "tests/design-runtime/Fixture.h"

namespace design {
namespace {

/// A package whose components tell, as each is told that its form was read, their name, and a star when their
/// owner is still loading then: boxes hold controls. A box whose Hangs is set never returns from Loaded after it
/// called the inherited one, a mark before it did.
constexpr char OrderUnit[] = R"(unit Orders;
interface
uses Classes, Controls;
type
  TOrderBox = class(TCustomControl)
  private
    FHangs: Boolean;
    function GetOrder: string;
  protected
    procedure Loaded; override;
  published
    property Order: string read GetOrder;
    property Hangs: Boolean read FHangs write FHangs default False;
  end;
  TOrderMark = class(TComponent)
  private
    FHangs: Boolean;
  protected
    procedure Loaded; override;
  published
    property Hangs: Boolean read FHangs write FHangs default False;
  end;
procedure Register;
implementation
var
  Told: string;
procedure Tell(Component: TComponent);
begin
  if Told <> '' then
    Told := Told + ' ';
  Told := Told + Component.Name;
  if (Component.Owner <> nil) and (csLoading in Component.Owner.ComponentState) then
    Told := Told + '*';
end;
function TOrderBox.GetOrder: string;
begin
  Result := Told;
end;
procedure TOrderBox.Loaded;
begin
  inherited Loaded;
  Tell(Self);
  while FHangs do
    Tag := Tag + 1;
end;
procedure TOrderMark.Loaded;
begin
  while FHangs do
    Tag := Tag + 1;
  inherited Loaded;
  Tell(Self);
end;
procedure Register;
begin
  RegisterComponents('Samples', [TOrderBox, TOrderMark]);
end;
end.
)";

class LoadOrder : public DesignLibraryTest {
protected:
    void SetUp() override { UseOnly("Orders", OrderUnit); }

    /// What the components told since the last time this was asked, read through a box of the root.
    std::string Told(const TDesignRoot& root) {
        const auto components = root.Components();
        const auto box = std::ranges::find(components, "TOrderBox", &TDesignComponent::ClassName);
        if (box == components.end())
            return "no box";
        const std::string all = Runtime.Library().GetProperty(box->Handle, "Order");
        std::string since = all.substr(std::min(all.size(), Seen.size()));
        Seen = all;
        return since.starts_with(' ') ? since.substr(1) : since;
    }

    std::string Seen;
};

constexpr char Form1[] = R"(object Form1: TForm1
  object OrderBox1: TOrderBox
    object OrderBox2: TOrderBox
      object OrderBox3: TOrderBox
      end
    end
    object OrderBox4: TOrderBox
    end
  end
  object OrderMark1: TOrderMark
  end
  object OrderBox5: TOrderBox
  end
end
)";

constexpr char Form2[] = R"(inherited Form2: TForm2
  inherited OrderBox1: TOrderBox
    object OrderBox6: TOrderBox
    end
  end
  object OrderMark2: TOrderMark
  end
end
)";

// A form's components are told that it was read after the form itself, each box after the controls it holds, in
// the order in which its stream holds them, and none while the form is still loading; a form read over its
// ancestor tells those of each stream in turn.
TEST_F(LoadOrder, EachComponentIsToldAfterTheFormAndAfterWhatItHolds) {
    const std::string form1 = ObjectTextToBinary(Form1);
    QWidget other;
    const auto read = Runtime.LoadRoot("TForm", form1, &other);
    EXPECT_EQ(Told(*read), "OrderBox3 OrderBox2 OrderBox4 OrderBox1 OrderMark1 OrderBox5");
    Runtime.Close(*read);

    const auto designed = Runtime.LoadDesign("TForm", "TForm1", {}, form1, &other);
    EXPECT_EQ(Told(*designed), "OrderBox3 OrderBox2 OrderBox4 OrderBox1 OrderMark1 OrderBox5");
    Runtime.Close(*designed);

    const auto inherited = Runtime.LoadDesign("TForm", "TForm2", {form1}, ObjectTextToBinary(Form2), &other);
    // The ancestor's stream is read into the ancestor kept aside and into the form, and the form's own stream tells
    // only the components it names.
    EXPECT_EQ(Told(*inherited),
              "OrderBox3 OrderBox2 OrderBox4 OrderBox1 OrderMark1 OrderBox5 "
              "OrderBox3 OrderBox2 OrderBox4 OrderBox1 OrderMark1 OrderBox5 "
              "OrderBox6 OrderBox1 OrderMark2");
    Runtime.Close(*inherited);
}

// A component whose Loaded does not return as its form is read is stopped and named, whether it was stopped before
// its loading ended or after, and the components before it were told.
TEST_F(LoadOrder, OneWhoseLoadedDoesNotReturnIsNamed) {
    static const TTempDirectory watched;
    WatchDesignCalls(watched / "stalled-call");
    const auto teller = Runtime.CreateRoot("TForm", "TTeller", &Host);
    Runtime.Library().CreateComponent(teller->Handle(), "TOrderBox");
    Told(*teller);
    const struct {
        std::string Hung, Form;
        bool Designed;
    } cases[] = {
        // Stopped after its loading ended, the next one still loading.
        {"OrderBox2", std::regex_replace(Form1, std::regex("(OrderBox2: TOrderBox)"), "$1\n      Hangs = True"), false},
        // Stopped before, as the one before it, of another class, had ended.
        {"OrderMark1", std::regex_replace(Form1, std::regex("(OrderMark1: TOrderMark)"), "$1\n    Hangs = True"), true},
    };
    for (const auto& c : cases) {
        QWidget other;
        const std::string form = ObjectTextToBinary(c.Form);
        const auto open = [&] {
            if (c.Designed)
                Runtime.LoadDesign("TForm", "TForm1", {}, form, &other);
            else
                Runtime.LoadRoot("TForm", form, &other);
        };
        const std::string kind = c.Hung.starts_with("OrderBox") ? "TOrderBox" : "TOrderMark";
        EXPECT_THAT(open, testing::ThrowsMessage<EDesignError>(
                              "The component " + c.Hung + " (" + kind +
                              ", package Orders) did not return from being loaded as its form was read within 10 "
                              "seconds and was stopped"))
            << c.Hung;
        EXPECT_THAT(Told(*teller), testing::StartsWith("OrderBox3 OrderBox2")) << c.Hung;
    }
}

}  // namespace
}  // namespace design
