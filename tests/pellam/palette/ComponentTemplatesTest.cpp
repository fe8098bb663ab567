/*
 * Checks component templates from adding them to the palette, through the library's bytes and its
 * file, to pasting them into a designer. The fixture joins a palette service, a component palette
 * manager over it and fake designers. Tests add templates through the manager and look at the
 * result through the service's base group, mostly as the short text that Pages() makes of it.
 * Where something must survive storage, a second service and manager read it back, so nothing can
 * come from the first pair's memory. Small helpers build library records byte by byte, for layouts
 * that the writer itself would not produce.
 */
#include <gmock/gmock.h>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/forms/FormStreams.h"
#include "pellam/packages/designer/CompName.h"
#include "pellam/packages/templates/CompTemplates.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

/// A designer of a kind of form that pastes streams, and records what it pasted.
struct TPastingDesigner : fake::TDesigner, IDesignerFrames {
    bool IsFrame(std::string_view) override { return false; }
    Ref<IDesignComponent> PasteStream(std::string_view stream, const Ref<IDesignComponent>&, const TRect&) override {
        // Kept as text, so that a test can look for object names and count the pastes, one entry
        // for each call.
        Pasted.push_back(ObjectsBinaryToText(stream));
        return nullptr;
    }
    std::vector<std::string> Pasted;
};

const std::string Components = [] {
    const std::string first = ObjectTextToBinary("object Button1: TButton\r\n  Left = 8\r\nend\r\n");
    const std::string second = ObjectTextToBinary("object Edit1: TEdit\r\n  Top = 30\r\nend\r\n");
    // The second stream loses its first four bytes, the signature, so that both objects follow the
    // single signature of the first and are read as one stream.
    return first + second.substr(4);
}();

// The fill is uniform, so the picture keeps its colour when scaled and one pixel in the middle is
// enough to check it.
QImage Icon(int pixels, QColor colour) {
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Four bytes, lowest first: 512 gives 00 02 00 00 and -8 gives F8 FF FF FF. The value is made
// unsigned before the shift, so negative sizes can be written for the refused libraries too.
std::string Int(int32_t value) {
    std::string bytes(4, '\0');
    for (int index = 0; index < 4; ++index)
        bytes[index] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * index) & 0xFF);
    return bytes;
}

// A text as the library holds it: one byte with the length in bytes, then the UTF-16 text. "Old"
// becomes a 6 and six bytes. One byte counts to 255, so 127 UTF-16 units (254 bytes) are the most
// a field can hold.
std::string Field(std::string_view text) {
    const std::string utf16 = Encode(text, TEncoding::Utf16LE);
    return static_cast<char>(utf16.size()) + utf16;
}

struct ComponentTemplates : ::testing::Test {
    ComponentTemplates() {
        NeedApplication();
        Services->EndUpdate();
        InstallDesigners(Designers);
    }
    // Runs before the members are destroyed, so the fake designers are no longer installed when
    // the fixture lets go of them.
    ~ComponentTemplates() override { InstallDesigners(nullptr); }

    // Takes the template's plain name and searches by the ID made of it: "TwoFields" is found as
    // "TComponentBased.Template.TwoFields". The search starts at the base group and reaches the
    // items inside its pages.
    Ref<IOTABasePaletteItem> Find(std::string_view name) {
        return Services->GetBaseGroup()->FindItem(TTemplatePalettePageItem::GenIDString(name), true);
    }
    // The local reference ends on return, so the result is good only as long as the palette keeps
    // the item. Fetch it again after a template is replaced or deleted.
    TTemplatePalettePageItem& Template(std::string_view name) {
        auto item = Find(name);
        EXPECT_TRUE(item) << name;
        return dynamic_cast<TTemplatePalettePageItem&>(*item);
    }
    /// The pages with templates, as "Page(a b)"; a hidden one in brackets.
    std::string Pages() {
        std::string text;
        auto base = Services->GetBaseGroup();
        for (int page = 0; page < base->GetCount(); ++page) {
            auto group = Supports<IOTAPaletteGroup>(base->GetItem(page));
            std::string items;
            for (int index = 0; index < group->GetCount(); ++index)
                if (auto item = group->GetItem(index); Supports<IInternalTemplateItem>(item))
                    items += (items.empty() ? "" : " ") +
                             (item->GetVisible() ? item->GetName() : "[" + item->GetName() + "]");
            // A page left without templates still shows, as "First()", which the deletion test
            // relies on. "Standard" is the exception: it is left out unless it holds a template.
            if (!items.empty() || group->GetName() != "Standard")
                text += (text.empty() ? "" : " ") + group->GetName() + "(" + items + ")";
        }
        return text;
    }

    /// A pasting designer over a root of that form file, which the test keeps.
    Ref<TPastingDesigner> PastingDesigner(std::string fileName = "/project/Unit1.sfm") {
        auto designer = New<TPastingDesigner>();
        // The root is kept in the fixture because the caller gets only the designer. The extension
        // of its file name tells the kind of designer: "Unit1.sfm" goes with templates of type
        // "sfm".
        Roots.push_back(New<fake::TRoot>(designer, std::move(fileName)));
        return designer;
    }

    Ref<tavrin::TPaletteManager> Services = New<tavrin::TPaletteManager>();
    Ref<fake::TDesigners> Designers = New<fake::TDesigners>();
    std::vector<Ref<fake::TRoot>> Roots;
    // Declared after Services, which it is built from: members are made in this order and
    // destroyed in reverse, so the manager goes first.
    TComponentPaletteManager Manager{Services};
};

// One template has everything, the other neither icon nor units, so both the filled and the empty
// parts of a record make the round trip.
TEST_F(ComponentTemplates, SavedAndLoadedTheyComeBackWhole) {
    const QImage icon = Icon(24, Qt::red);
    const TStrings units{"/project/Frame2.pas", "/project/Tools.pas"};
    AddComponentTemplate(Manager, "Templates", "TwoFields", "cfm", &Components, &icon, &units);
    AddComponentTemplate(Manager, "Mine", "Plain", "sfm", &Components, nullptr, nullptr);
    const std::string library = ComponentTemplateLibrary(Manager);

    auto services = New<tavrin::TPaletteManager>();
    services->EndUpdate();
    TComponentPaletteManager other(services);
    ReadComponentTemplates(other, library);
    auto& read = dynamic_cast<TTemplatePalettePageItem&>(
        *services->GetBaseGroup()->FindItem("TComponentBased.Template.TwoFields", true));
    EXPECT_EQ(read.FDesignerType, "cfm");
    EXPECT_EQ(read.FOriginalPageName, "Templates");
    EXPECT_EQ(read.FBuffer, Components);
    EXPECT_EQ(read.FUnitDependencies, units);
    // The one 24 pixel icon must come back in each paint size. ASSERT stops the test at a missing
    // bitmap before the lines below use it.
    for (const TPaintIconSize size : PaintIconSizes) {
        ASSERT_TRUE(read.FBitmaps[size]) << size;
        EXPECT_EQ(read.FBitmaps[size]->width(), cActualIconSize[size]);
        EXPECT_EQ(read.FBitmaps[size]->pixelColor(cActualIconSize[size] / 2, cActualIconSize[size] / 2),
                  QColor(Qt::red));
    }
    EXPECT_EQ(services->GetBaseGroup()->FindItemGroup("TComponentBased.Template.Plain")->GetName(), "Mine");
    // Read twice, the same templates take the library's data again rather than doubling.
    ReadComponentTemplates(other, library);
    // Equal bytes show both that nothing was doubled and that writing what was read gives the same
    // library.
    EXPECT_EQ(ComponentTemplateLibrary(other), library);
}

TEST_F(ComponentTemplates, AnOlderLibraryHasNoUnitsAndANameWithoutTypeIsOfTheDefaultDesigner) {
    // Each chunk has its length before it: here an empty first one, then the components. The
    // records of the next test end with one more number, which this older form lacks.
    const std::string chunks = Int(0) + Int(static_cast<int32_t>(Components.size())) + Components;
    const std::string record = Field("Old") + Field("Legacy") + chunks;
    // The record's size comes straight after the signature here, while the newer header has a
    // version number between them.
    ReadComponentTemplates(Manager, "Sarvik Component Template Library\r\n\x1A" + Int(record.size()) + record);
    auto& read = Template("Old");
    // The name field is "Old", with no "type*" before it as in "sfm*Good", so the type falls back
    // to "sfm".
    EXPECT_EQ(read.FDesignerType, "sfm");
    EXPECT_EQ(read.FBuffer, Components);
    EXPECT_THAT(read.FUnitDependencies, IsEmpty());
    // In brackets because no designer has been activated, so the template is hidden.
    EXPECT_EQ(Pages(), "Legacy([Old])");
}

// Each case breaks one size or the header, and the reader must throw instead of reading past the
// data it was given.
TEST_F(ComponentTemplates, ALibraryWithSizesOutsideItIsRefusedAndAddsNothing) {
    const std::string header = std::string("Quorvel Palette Template Library.\r\n\x1A") + Int(512);
    const auto library = [&](const std::string& name, const std::string& tail) {
        const std::string record = Field("sfm*" + name) + Field("Templates") + tail;
        return header + Int(record.size()) + record;
    };
    const std::string good = library("Good", Int(0) + Int(3) + "abc" + Int(0));
    // Some of the numbers: the header is 36 bytes of signature and 4 of version, so 38 bytes leave
    // half a version. The chunk of 400 has 7 bytes left in its record. The last case announces a
    // name of 0x40, or 64, bytes in a record with 2 more; its literal is split because "\x40ab"
    // would be read as one escape.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another signature", "Some Other Library of Templates....\r\n\x1A" + Int(512)},
        {"a version cut short", header.substr(0, 38)},
        {"a negative record size", good + Int(-8) + "xxxxxxxx"},
        {"a record size past the end", good + Int(1000) + Field("sfm*Bad")},
        {"a record size field cut short", good + "\x02"},
        {"a chunk count past its record", library("Bad", Int(0) + Int(400) + "abc" + Int(0))},
        {"a negative chunk count", library("Bad", Int(-1) + Int(3) + "abc" + Int(0))},
        {"a huge chunk count", library("Bad", Int(0x7FFFFFFF) + "abc")},
        {"a name longer than its record", header + Int(3) + "\x40" + "ab"},
    };
    // Several cases put the whole "Good" record before the broken one. A reader that added
    // templates as it went would leave "Good" behind, and the page text would differ from this.
    const std::string before = Pages();
    for (const auto& [what, bytes] : cases) {
        EXPECT_THROW(ReadComponentTemplates(Manager, bytes), ECCLibFormat) << what;
        EXPECT_EQ(Pages(), before) << what;
    }
    // Read by itself, the same record is accepted, so the refusals above came from what followed
    // it.
    ReadComponentTemplates(Manager, good);
    EXPECT_EQ(Template("Good").FBuffer, "abc");
}

TEST_F(ComponentTemplates, ANameReplacesItsTemplateWhereverItIsAndDeletingLeavesThePage) {
    AddComponentTemplate(Manager, "First", "Fields", "sfm", &Components, nullptr, nullptr);
    // Ten bytes are no whole stream, but here they only need to differ from the first buffer.
    const std::string other = Components.substr(0, 10);
    AddComponentTemplate(Manager, "Second", "Fields", "sfm", &other, nullptr, nullptr);
    EXPECT_EQ(Pages(), "First() Second([Fields])");
    EXPECT_EQ(Template("Fields").FBuffer, other);

    // Deletion takes the ID, not the plain name.
    DeleteCodeTemplate(Manager, TTemplatePalettePageItem::GenIDString("Fields"));
    EXPECT_FALSE(Find("Fields"));
    EXPECT_EQ(Pages(), "First() Second()");
}

TEST_F(ComponentTemplates, ATemplateShowsOnlyWhileADesignerOfItsKindIsActive) {
    AddComponentTemplate(Manager, "Templates", "OnForms", "sfm", &Components, nullptr, nullptr);
    AddComponentTemplate(Manager, "Templates", "OnCross", "cfm", &Components, nullptr, nullptr);
    EXPECT_EQ(Pages(), "Templates([OnForms] [OnCross])");

    // The file name's extension decides: a root in "Unit1.sfm" shows the "sfm" template and leaves
    // the "cfm" one hidden. With no root, both are hidden again.
    Manager.RootActivatedEvent(PastingDesigner());
    EXPECT_EQ(Pages(), "Templates(OnForms [OnCross])");
    Manager.RootActivatedEvent(PastingDesigner("/project/Unit2.cfm"));
    EXPECT_EQ(Pages(), "Templates([OnForms] OnCross)");
    Manager.RootActivatedEvent(nullptr);
    EXPECT_EQ(Pages(), "Templates([OnForms] [OnCross])");
}

TEST_F(ComponentTemplates, PlacingATemplatePastesItsComponentsIntoTheDesigner) {
    auto designer = PastingDesigner();
    Designers->Active = designer;
    auto item = AddComponentTemplate(Manager, "Templates", "Fields", "sfm", &Components, nullptr, nullptr);
    auto placer = Supports<IInternalPaletteItem>(item);
    ASSERT_TRUE(placer);
    // The fake's paste returns null, so no component is expected here; what was pasted is read
    // from the designer's record instead.
    EXPECT_FALSE(placer->CreateComponent(designer, nullptr, TRect{10, 10, 0, 0}));
    // Both objects must arrive in a single paste, not one for each component.
    ASSERT_EQ(designer->Pasted.size(), 1u);
    EXPECT_THAT(designer->Pasted.front(), ::testing::HasSubstr("object Button1: TButton"));
    EXPECT_THAT(designer->Pasted.front(), ::testing::HasSubstr("object Edit1: TEdit"));

    // A drag to another window carries the same components.
    auto drag = Supports<IOTAPaletteOleDragDropOp>(item);
    std::string data;
    ASSERT_TRUE(drag && drag->GetData(drag->GetFormat(), data));
    EXPECT_EQ(data, Components);
    EXPECT_FALSE(drag->GetData("text/plain", data));

    // An empty template pastes nothing.
    auto empty = Supports<IInternalPaletteItem>(
        AddComponentTemplate(Manager, "Templates", "Nothing", "sfm", nullptr, nullptr, nullptr));
    empty->CreateComponent(designer, nullptr, TRect{});
    EXPECT_EQ(designer->Pasted.size(), 1u);
}

TEST_F(ComponentTemplates, NamesThatTheLibraryCannotHoldAreRefused) {
    // The limit follows from the one-byte length: 127 characters take 254 bytes, 128 would take
    // 256. The type and its star share the field with the name, while the page name has a field of
    // its own.
    const std::string longest(123, 'a');  // with "sfm*", 127 characters
    EXPECT_TRUE(TemplateNameFits("sfm", longest, std::string(127, 'p')));
    EXPECT_FALSE(TemplateNameFits("sfm", longest + "a", "Templates"));
    EXPECT_FALSE(TemplateNameFits("sfm", "Short", std::string(128, 'p')));
    // Characters count, not bytes: two-byte UTF-8 letters are one UTF-16 unit each.
    EXPECT_TRUE(TemplateNameFits(
        "sfm",
        std::string(60, 'a') +
            [] {
                // 60 letters and 63 of these make 123 characters but 186 bytes in UTF-8, so a
                // check that counted bytes would refuse the name. The loop is needed because one
                // such letter is two chars.
                std::string text;
                for (int index = 0; index < 63; ++index)
                    text += "é";
                return text;
            }(),
        "Templates"));

    EXPECT_THROW(AddComponentTemplate(Manager, "Templates", longest + "a", "sfm", &Components, nullptr, nullptr),
                 Exception);
    // The refusal comes before the palette is changed, so no half-added template remains.
    EXPECT_FALSE(Find(longest + "a"));
}

TEST_F(ComponentTemplates, TheLibraryIsReplacedWholeOrNotAtAll) {
    tavrin::InitAppIniFile();
    const std::string folder = JoinPath(tavrin::fnAppDataDir(), "templates");
    tavrin::AppIniFile().WriteString(TemplatesSection, "Template File Path", folder);
    const std::string file = ComponentTemplateFileName();
    EXPECT_EQ(file, IncludeTrailingPathDelimiter(folder) + "orvo.sct");

    AddComponentTemplate(Manager, "Templates", "Fields", "sfm", &Components, nullptr, nullptr);
    // The library has its name at once, and the disk is waited for aside.
    const uint64_t syncs = MainThreadDiskSyncs();
    SaveComponentTemplates(Manager);
    EXPECT_EQ(MainThreadDiskSyncs(), syncs);
    const std::string saved = ReadFile(file);

    // A template that cannot be written leaves the library as it was.
    AddComponentTemplate(Manager, "Templates", "Other", "sfm", &Components, nullptr, nullptr);
    // 200 characters do not fit the page's field. Set on the item directly, the name is taken
    // without complaint, and the failure comes only when the library is written.
    Supports<IInternalTemplateItem>(Find("Other"))->SetOriginalPageName(std::string(200, 'p'));
    EXPECT_THROW(SaveComponentTemplates(Manager), Exception);
    EXPECT_EQ(ReadFile(file), saved);

    // Deleting through the item rewrites it.
    Find("Other")->Delete();
    Find("Fields")->Delete();
    // A new manager knows only what the file holds, so not finding "Fields" here proves that the
    // deletion reached the disk.
    auto services = New<tavrin::TPaletteManager>();
    services->EndUpdate();
    TComponentPaletteManager other(services);
    LoadComponentTemplates(other);
    EXPECT_FALSE(services->GetBaseGroup()->FindItem(TTemplatePalettePageItem::GenIDString("Fields"), true));
}

TEST_F(ComponentTemplates, ALibraryThatCannotBeReadIsKeptAsideAndTheNextTemplateGoesToANewOne) {
    tavrin::InitAppIniFile();
    const TTempDirectory folder;
    tavrin::AppIniFile().WriteString(TemplatesSection, "Template File Path", folder.Path());
    const std::string file = ComponentTemplateFileName();
    AddComponentTemplate(Manager, "Templates", "Fields", "sfm", &Components, nullptr, nullptr);
    AddComponentTemplate(Manager, "Templates", "Other", "sfm", &Components, nullptr, nullptr);
    const std::string whole = ComponentTemplateLibrary(Manager);

    // The first library lacks its last three bytes, though much of it is intact; the second has
    // not even a signature. Neither may add a template.
    for (const std::string& bytes : {whole.substr(0, whole.size() - 3), std::string("not a library")}) {
        SCOPED_TRACE(bytes.size());
        // Empties the folder, so that a ".damaged" file of the round before cannot pass for this
        // round's.
        DeleteTree(folder.Path());
        ForceDirectories(folder.Path());
        WriteFile(file, bytes);
        auto services = New<tavrin::TPaletteManager>();
        services->EndUpdate();
        TComponentPaletteManager other(services);
        std::vector<std::string> shown;
        const auto previous = SetErrorReporter([&](const std::exception& error) { shown.push_back(error.what()); });
        LoadComponentTemplates(other);
        // Put back before the checks below, since a failed ASSERT leaves the test at once and the
        // reporter refers to the local list.
        SetErrorReporter(previous);
        EXPECT_FALSE(services->GetBaseGroup()->FindItem(TTemplatePalettePageItem::GenIDString("Fields"), true));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown.front(),
                    AllOf(HasSubstr("Invalid Component Template file"), HasSubstr("kept as \"" + file + ".damaged\"")));

        AddComponentTemplate(other, "Templates", "New", "sfm", &Components, nullptr, nullptr);
        SaveComponentTemplates(other);
        // Saving the new library must leave the kept file as it was, byte for byte, while the new
        // one takes the usual name.
        EXPECT_EQ(ReadFile(file + ".damaged"), bytes);
        EXPECT_EQ(ReadFile(file), ComponentTemplateLibrary(other));
    }
    // The setting would otherwise still name the temporary folder, which goes when this test ends.
    tavrin::AppIniFile().DeleteKey(TemplatesSection, "Template File Path");
}

}  // namespace
}  // namespace pellam
