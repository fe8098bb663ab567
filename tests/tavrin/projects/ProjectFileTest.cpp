/*
 * Drives project files through a temporary folder: a test writes project text, opens it, changes
 * it through the project's interface and compares the saved bytes, the XML text or the node tree.
 * The fixture has the node classes ready before a test opens anything and takes them down after
 * pending writes and posted calls have run. Many checks compare exact text, because indentation,
 * line breaks and comments are part of what a save has to keep. Later tests follow the modified
 * state and the written bytes through failed saves, restores and reloads, and then the hand-over
 * of the text to a build on another thread.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/projects/xml/ProjectReadWrite.h"
#include "tests/support/Undo.h"

using namespace tavrin;
using testing::ElementsAre, testing::HasSubstr, testing::ThrowsMessage;

namespace {

// Gives a test a folder of its own and the path of one project file in it. Projects that are local
// to a test body are released before this destructor runs, so their nodes are gone by the time
// DoneMSBNodes is called.
class ProjectFile : public testing::Test {
protected:
    ProjectFile() { xml::InitMSBNodes(); }
    ~ProjectFile() override {
        // What a save left on its way to the disk gets there before the folder goes.
        FinishWritesAside();
        // Calls that the finished writes posted run here, after the writes that post them and
        // before the node classes are taken down.
        ProcessPostedCalls();
        xml::DoneMSBNodes();
    }

    // Wraps the body in a root element that carries the MSBuild namespace; a bare root without it
    // is refused, as one of the cases further down shows. The body goes in as it is, so its text
    // has to be escaped already, and a damaged body stays damaged.
    static std::string Project(std::string_view body) {
        return Format("<Project xmlns='%s'>%s</Project>", xml::MSBuildNamespace, body);
    }
    // Goes through the disk, so the project counts as read and not as created or written. The file
    // at FFile is overwritten, and a later save to the same path replaces this text.
    Ref<IMSProjectFile> Open(std::string_view body) {
        WriteFile(FFile, Project(body));
        return ProjectOpen(FFile);
    }
    /// The project's children, each by its first attribute or else its name.
    static TStrings Outline(const Ref<IMSProjectFile>& project) {
        TStrings names;
        // Reads the live tree, so looking at it needs no save. An import of b gives "b", a
        // property group with condition c gives "c", and a group without attributes gives its
        // element name. ProjectExtensions is passed over, so the expected lists don't mention it.
        for (const xml::TNode* node : As<IProjectNodeAccess>(project)->GetProjectNode().Children())
            if (node->GetName() != "ProjectExtensions")
                names.push_back(node->GetAttributes().empty() ? node->GetName() : node->GetAttributes()[0].Value);
        return names;
    }

    // Comes before FFile, whose initialiser uses it. Being a member, it also outlives the
    // destructor's body, which can therefore still let writes into the folder finish.
    TTempDirectory FFolder;
    std::string FFile = FFolder / "P.sproj";
};

TEST_F(ProjectFile, HasItsFormOnDiskAndKeepsItFromSaveToSave) {
    auto project = ProjectCreate(FFile, "Sarvik.Personality", "Console");
    project->SetProjectGuid({});
    // The value holds an apostrophe, angle brackets and a bare line feed. In the file the first
    // two come out as entities and the line feed as CRLF, while the apostrophes of the condition
    // stay as they are, between double quotes.
    project->SetGlobalProperty("Note", "it's <a>\nb", false, "'$(A)'==''");
    project->BeginWriteItem("None", "a&b.txt");
    project->SaveToFile(FFile);

    // The bytes start with the UTF-8 byte order mark, and even the root is indented by one tab.
    // The personality was given without a version and is written with ".12" after it; reading
    // takes that off again, as the check of GetPersonality below shows.
    std::string expected =
        "\xEF\xBB\xBF" + AdjustLineBreaks(R"(	<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
		<PropertyGroup>
			<ProjectGuid>{00000000-0000-0000-0000-000000000000}</ProjectGuid>
			<Note Condition="'$(A)'==''">it&apos;s &lt;a&gt;
b</Note>
		</PropertyGroup>
		<ItemGroup>
			<None Include="a&amp;b.txt"/>
		</ItemGroup>
		<ProjectExtensions>
			<Quorvel.Personality>Sarvik.Personality.12</Quorvel.Personality>
			<Quorvel.ProjectType>Console</Quorvel.ProjectType>
			<QuorvelProject>
				<Sarvik.Personality/>
			</QuorvelProject>
			<ProjectFileVersion>12</ProjectFileVersion>
		</ProjectExtensions>
	</Project>
)",
                                          CRLF);
    EXPECT_EQ(ReadFile(FFile), expected);

    // Loads the file and saves it once more with the custom data of its own document handed back.
    // Equal bytes mean that a cycle of load and save adds nothing, loses nothing and moves
    // nothing.
    auto [doc, again] = MSBuildLoadProjectDocument(FFile);
    EXPECT_EQ(again->GetPersonality(), "Sarvik.Personality");
    EXPECT_FALSE(again->GetModified());
    again->SetPersonalityXml(GetCustomData(doc));
    again->SaveToFile(FFile);
    EXPECT_EQ(ReadFile(FFile), expected);
}

// A comment or a CDATA section makes the parser deliver a value in pieces, and the trimming has to
// see them joined. Trimmed piece by piece, "a", a comment and a tab with "b" would give "ab";
// joined first, the tab lies inside the value and stays.
TEST_F(ProjectFile, JoinsTextBeforeTrimmingIt) {
    // Blanks without a line break are part of the value, as in the first case. Line breaks and
    // indentation around the text go, those within it stay, and the content of a CDATA section is
    // left alone even where it starts with a line break. Text that follows a child element is not
    // added to the value.
    const std::pair<const char*, const char*> cases[] = {
        {" a ", " a "},
        {"\n\ta &amp;\n b\n", "a &\n b"},
        {"\n\t<![CDATA[\n<a> ]]>\n", "\n<a> "},
        {"a<!-- c -->\tb", "a\tb"},
        {"a<x/>b", "a"},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(xml::TXmlReader().Read(Format("<r>%s</r>", text))->GetValue(), value);
}

// Whatever is set as a value has to give XML that can be read again, with a known result for text
// that XML can't hold as it is.
TEST_F(ProjectFile, NoValueCanBreakTheFile) {
    // The first value contains the terminator of the section it is to be written in and still
    // comes back whole. A value that is itself one complete CDATA section reads back as its
    // content; one that is left open, or that closes early and goes on, counts as plain text and
    // comes back as typed. The bytes \x01 and \xFF, which have no place in XML text, come back as
    // replacement characters.
    const struct {
        std::string value;
        bool asCData;
        std::string read;
    } cases[] = {
        {"a]]>b", true, "a]]>b"},
        {"<![CDATA[<a>]]>", false, "<a>"},
        {xml::CDataSection("a]]>b"), false, "a]]>b"},
        {"<![CDATA[open", false, "<![CDATA[open"},
        {"<![CDATA[a]]><b>]]>", false, "<![CDATA[a]]><b>]]>"},
        {"a\x01\xFF", false, "a\uFFFD\uFFFD"},
    };
    for (const auto& [value, asCData, read] : cases) {
        xml::TNode node("r");
        node.SetValue(value);
        node.SetValueIsCData(asCData);
        // Looks like a CDATA section, but attributes have none, so it must return literally. A raw
        // line feed in an attribute would be read as a space under XML's rules, so this also
        // checks that it is written in a form that survives.
        node.SetAttribute("a", "<![CDATA[\n]]>");
        auto again = xml::TXmlReader().Read(xml::TXmlWriter::Write(node));
        EXPECT_EQ(again->GetValue(), read);
        EXPECT_EQ(again->GetAttribute("a"), "<![CDATA[\n]]>");
    }
    // A value can be escaped but an element name can't, so a name with a blank in it is refused at
    // writing.
    EXPECT_THROW(xml::TXmlWriter::Write(xml::TNode("a b")), EProjectFileException);
}

TEST_F(ProjectFile, KeepsIdsAndChildrenThatAreNamedLikeOtherElements) {
    // Output, Import and Project are also names of elements with a meaning of their own. Here they
    // are a property, an item type and a piece of metadata, so their place has to decide what they
    // are.
    auto project = Open(
        "<PropertyGroup><Output>o</Output></PropertyGroup><!-- __abc -->"
        "<ItemGroup><Import Include='i'><Project>p</Project></Import></ItemGroup>");
    // Makes the tree anew, so the names have to be understood by their place a second time. The
    // lookup after it asks for "output" and finds Output, since property names are compared
    // without regard to case.
    project->RebuildTree();
    EXPECT_EQ(project->GetGlobalProperty("output").Value, "o");
    EXPECT_THAT(project->ReadItems().at(0).Metadata, ElementsAre(TMSNameValue{"Project", "p"}));
    EXPECT_THAT(project->GetXml(), HasSubstr("\t\t<!-- __abc -->\r\n\t\t<ItemGroup>"));
}

TEST_F(ProjectFile, KeepsTheUsersCommentsWhereTheyStand) {
    // Has comments before the root, between its children, first and last in a group, inside a
    // value, across a line break in a target and before the end of the root. The blanks around "as
    // typed" and the CDATA section have to last as well.
    WriteFile(FFile,
              "<!-- top -->" + Project("<!-- the group --><PropertyGroup><!-- first --><Output>o<!-- in a value -->"
                                       "</Output><Spaced> as typed </Spaced><Notes><![CDATA[a < b]]></Notes>"
                                       "<!--last in group--></PropertyGroup><Target Name='Mine'>"
                                       "<!-- my\nstep --><Exec Command='x'/></Target><!-- at the end -->"));
    // The options dialog's Cancel puts back the copy that it kept, and an upgrade rebuilds the tree from a copy.
    const struct {
        const char* how;
        void (*change)(IMSProjectFile&);
    } cases[] = {
        {"as read", [](IMSProjectFile&) {}},
        {"put back after a change",
         [](IMSProjectFile& project) {
             // The copy is taken before the two changes, so putting it back must drop the property
             // Gone and bring back the target Mine together with the comment inside it.
             project.PreserveProject();
             project.SetGlobalProperty("Gone", "g", false, "");
             project.RemoveTarget("Mine");
             project.RestoreProject();
         }},
        {"rebuilt", [](IMSProjectFile& project) { project.RebuildTree(); }},
    };
    // Holds the text of the first case. The other two must give the same bytes, so neither
    // restoring nor rebuilding may move or lose a comment that plain reading keeps.
    std::string first;
    for (const auto& [how, change] : cases) {
        SCOPED_TRACE(how);
        auto project = ProjectOpen(FFile);
        change(*project);
        project->SetGlobalProperty("Note", "n", false, "");
        // Saved under another name, so that FFile still holds the typed text when the next case
        // opens it.
        const std::string savedAs = FFolder / "Saved.sproj";
        project->SaveToFile(savedAs);
        const std::string saved = ReadFile(savedAs);
        for (const char* kept :
             {"\t<!-- top -->\r\n\t<Project", "\t\t<!-- the group -->\r\n\t\t<PropertyGroup>",
              "\t\t\t<!-- first -->\r\n\t\t\t<Output>o<!-- in a value --></Output>", "<Spaced> as typed </Spaced>",
              "<Notes><![CDATA[a < b]]></Notes>", "\t\t\t<!--last in group-->\r\n\t\t</PropertyGroup>",
              "\t\t\t<!-- my\r\nstep -->\r\n\t\t\t<Exec Command=\"x\"/>", "\t\t<!-- at the end -->\r\n\t</Project>"})
            EXPECT_THAT(saved, HasSubstr(kept));
        EXPECT_THAT(saved, testing::Not(HasSubstr("Gone")));
        if (first.empty())
            first = saved;
        EXPECT_EQ(saved, first);

        // The first save may lay the text out anew, but a save of that result must change nothing
        // more.
        ProjectOpen(savedAs)->SaveToFile(savedAs);
        EXPECT_EQ(ReadFile(savedAs), saved);
    }
}

TEST_F(ProjectFile, SaysWhyItRefusesAFile) {
    auto extension = [](std::string_view name, std::string_view value) {
        return Project(Format("<ProjectExtensions><%s>%s</%s></ProjectExtensions>", name, value, name));
    };
    // Each text is paired with a part of the message it must give. With 12 as the current version,
    // 13 is refused as newer and "x" as no version; a personality that ends in ".13" is refused
    // too.
    const std::pair<std::string, std::string> cases[] = {
        {Project("<ItemGroup>"), "Error reading \"" + FFile + "\"\r\nFatal error"},
        {"<Project/>", "root element"},
        {extension("ProjectFileVersion", "13"),
         "newer version (13) incompatible with current version (12). (" + FFile + ")"},
        {extension("ProjectFileVersion", "x"), "Unknown project version: \"x\" (" + FFile + ")"},
        {extension("Quorvel.Personality", "A.B.13"), "\"\r\n13"},
    };
    auto open = Open("<Target Name='Kept'/>");
    for (const auto& [text, message] : cases) {
        WriteFile(FFile, text);
        // The same project is reloaded in each round. A refused file must leave the tree it had,
        // so the target Kept is still there afterwards; a reload that emptied the tree before
        // reading would lose it.
        EXPECT_THAT([&] { open->Reload(); }, ThrowsMessage<EProjectFileException>(HasSubstr(message)));
        EXPECT_EQ(open->GetTargetNames(), "Kept");
    }
}

TEST_F(ProjectFile, OnlyASuccessfulSaveEndsTheModifiedState) {
    auto project = Open("<Import Project='a'/>");
    // The file holds its bytes on return, for whoever reads it next, and they reach the disk aside.
    const uint64_t syncs = MainThreadDiskSyncs();
    project->SaveToFile(FFile);
    EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the project file's save waited for the disk";
    const std::string saved = ReadFile(FFile);
    EXPECT_THAT(saved, HasSubstr("<Import Project=\"a\"/>"));
    // Taken right after the save, so the copy stands for an unmodified project. That is why
    // putting it back further down ends the modified state as well as bringing back the import.
    project->PreserveProject();
    project->RemoveImports();
    // Making the text is not a save: the project must still count as modified after this call.
    project->GetXml();
    EXPECT_THROW(project->SaveToFile(FFolder / "missing/P.sproj"), EOSError);
    EXPECT_TRUE(project->GetModified());
    FileSetReadOnly(FFolder.Path(), true);
    // Makes the folder writable again however the test ends; the fixture still has to remove it.
    const TFinally writable([&] { FileSetReadOnly(FFolder.Path(), false); });
    EXPECT_THAT([&] { project->SaveToFile(FFile); }, ThrowsMessage<EOSError>(HasSubstr("read-only")));
    EXPECT_TRUE(project->GetModified());
    EXPECT_EQ(ReadFile(FFile), saved);

    project->RestoreProject();
    // The import was added as "a", so this lookup ignores case.
    EXPECT_TRUE(project->HasImport("A"));
    EXPECT_FALSE(project->GetModified());
    // The copy was used up by the first restore, so there is nothing left to put back.
    EXPECT_THROW(project->RestoreProject(), EProjectFileException);
}

/// Saved again before its save before has reached the disk, the project file follows that save there and the main
/// thread waits for neither: the file ends with the second save's bytes. Bytes that cannot reach the disk put the
/// old file back, the failure shown once, and leave the project to be saved.
TEST_F(ProjectFile, ASaveFollowsTheOneOnItsWayAndOneThatCannotReachTheDiskLeavesItToBeSaved) {
    auto project = Open("<Import Project='a'/>");
    // Keeps the writes aside waiting until Release, so both saves below return while neither has
    // reached the disk.
    THeldWritesAside held(FFolder / "Busy.dsk");
    const uint64_t syncs = MainThreadDiskSyncs();
    project->SaveToFile(FFile);
    project->SetGlobalProperty("Note", "second", false, "");
    project->SaveToFile(FFile);
    EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the second save waited for the first";
    const std::string second = ReadFile(FFile);
    EXPECT_THAT(second, HasSubstr("second"));
    held.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(ReadFile(FFile), second);
    EXPECT_FALSE(project->GetModified());
    // Once both saves are through, no file whose name starts with a dot may be left in the folder.
    EXPECT_THAT(ListDirectory(FFolder.Path(), ".*"), testing::IsEmpty());

    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    // Runs before shown and previous go out of scope, so the reporter that refers to shown is not
    // left installed after them.
    const TFinally restore([&] { SetErrorReporter(previous); });
    project->SetGlobalProperty("Note", "lost", false, "");
    {
        // The failure is in force for this block, so FinishWritesAside is called inside it: the
        // write has to run while it can still fail.
        const auto failing = FailSavesOf(FFile, TSaveStep::Sync, EIO);
        project->SaveToFile(FFile);
        // The save itself has returned without an error, so the project counts as saved for now.
        // The failure arrives with the posted calls below, which report it and make the project
        // modified again.
        EXPECT_FALSE(project->GetModified());
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_TRUE(project->GetModified());
    EXPECT_FALSE(project->WrittenBytes()) << "the file holds other bytes";
    EXPECT_EQ(ReadFile(FFile), second);
    EXPECT_THAT(shown, ElementsAre(HasSubstr("P.sproj")));
}

// WrittenBytes is empty for a project that was read, changed or reloaded since its last save.
// While it has an answer, that answer equals the file's content.
TEST_F(ProjectFile, AnswersTheBytesThatItWroteUntilItChanges) {
    auto project = Open("<Import Project='a'/>");
    EXPECT_FALSE(project->WrittenBytes()) << "read, not written";
    project->SaveToFile(FFile);
    ASSERT_TRUE(project->WrittenBytes());
    EXPECT_EQ(*project->WrittenBytes(), ReadFile(FFile));

    project->SetGlobalProperty("Note", "n", false, "");
    EXPECT_FALSE(project->WrittenBytes()) << "changed since";
    // The change before this call has already emptied the written bytes, and a save that fails
    // must not bring them back.
    EXPECT_THROW(project->SaveToFile(FFolder / "missing/P.sproj"), EOSError);
    EXPECT_FALSE(project->WrittenBytes()) << "not written";

    project->SaveToFile(FFile);
    WriteFile(FFile, Project("<Import Project='b'/>"));
    project->Reload();
    EXPECT_FALSE(project->WrittenBytes()) << "read again";
}

// A name, a value or an attribute set to the one it has changes nothing: the bytes of the last save still stand for the
// tree, where each such set made it modified and a save or a build made its text again. A node written as another
// would be stands for it.
TEST_F(ProjectFile, AValueSetToTheOneItHasLeavesTheTreeAsSaved) {
    auto project = Open("<PropertyGroup Condition='c'><P>1</P></PropertyGroup>");
    // Refers into the live tree, as property does, so both hold only while their nodes stay in it.
    // Saving leaves the nodes in place.
    xml::TNode& group = *As<IProjectNodeAccess>(project)->GetProjectNode().GetPropertyGroup("c");
    xml::TNode& property = *group.FindFirstChild("P");
    project->SaveToFile(FFile);
    const auto saved = project->WrittenBytes();
    property.SetValue("1");
    property.SetName("P");
    group.SetAttribute("Condition", "c");
    // The group has no such attribute, and setting it to empty text counts as no change either.
    group.SetAttribute("Other", "");
    EXPECT_TRUE(project->WrittenBytes() == saved);

    const auto copy = group.CreateCopy(true);
    EXPECT_TRUE(copy->WritesAs(group));
    copy->FindFirstChild("P")->SetValue("2");
    EXPECT_FALSE(copy->WritesAs(group));
    // A real change at last, from "1" to "2": the group now writes as the copy does, while the
    // bytes of the last save no longer stand for the tree.
    property.SetValue("2");
    EXPECT_TRUE(copy->WritesAs(group));
    EXPECT_FALSE(project->WrittenBytes());
}

TEST_F(ProjectFile, PutsNewElementsInTheirPlaces) {
    auto project = Open("<Import Project='b'/><PropertyGroup Condition='c'/><ItemGroup/><Target Name='t'/>");
    // Index 0 puts a before b, and 99, past the end, puts z behind the last import there is.
    // AddImport then goes behind the item group but ahead of the target. The property without a
    // condition gets a new group at the top. P does not go into the group c that stands before the
    // import "last" but into a second one behind it, which is why "c" appears twice in the
    // outline.
    project->InsertImport("a", 0);
    project->InsertImport("z", 99);
    project->AddImport("last");
    project->SetGlobalProperty("G", "1");
    project->SetPropertyAfterImports("P", "1", "c");
    EXPECT_THAT(Outline(project), ElementsAre("PropertyGroup", "a", "b", "z", "c", "ItemGroup", "last", "c", "t"));

    project->RemoveProperty("C", "p");
    // Answers the index that the import had: a, b, z and last make z number 2. By the next outline
    // both groups with the condition c are gone too.
    EXPECT_EQ(project->RemoveImport("z"), 2);
    project->BeginWriteItem("Reference", "r");
    project->ClearItemGroups();
    project->BeginWriteItem("None", "n");
    EXPECT_THAT(Outline(project), ElementsAre("PropertyGroup", "ItemGroup", "a", "b", "ItemGroup", "last", "t"));
}

// The BeginWrite calls set cursors that WriteMetadata, WriteProperty and WriteTaskParameter write
// through. When a cursor's node is removed the cursor has to be cleared, or the next write would
// go into a node that is gone; the write must throw instead.
TEST_F(ProjectFile, ForgetsACursorWhoseNodeIsGone) {
    auto project = Open("");
    project->BeginWriteItem("None", "a");
    project->BeginWritePropertyGroup("c");
    project->BeginWriteTarget("t");
    project->BeginWriteTask("Exec");
    project->ClearItemGroups();
    project->RemovePropertyGroup("c");
    // The task was begun inside this target, so its cursor has to go together with the target. The
    // name matches without regard to case.
    project->RemoveTarget("T");
    EXPECT_THROW(project->WriteMetadata("a", "b"), EProjectFileException);
    EXPECT_THROW(project->WriteProperty("a", "b"), EProjectFileException);
    EXPECT_THROW(project->WriteTaskParameter("a", "b"), EProjectFileException);
}

TEST_F(ProjectFile, GroupsFindTheirChildrenAfterEveryChange) {
    xml::TPropertyGroup group;
    auto& first = group.AddProperty("P", "", "1");
    // Adds a second P and takes it away again. The lookup by name must then still find the first
    // one, and the reference to it must have stayed valid.
    group.RemoveNode(&group.AddProperty("P", "", "2"));
    EXPECT_EQ(group.GetProperty("p"), &first);
    // Condition and name change on the node itself and not through the group, and the group's
    // lookup has to follow both.
    first.SetCondition("c");
    first.SetName("Q");
    EXPECT_EQ(group.GetProperty("P"), nullptr);
    EXPECT_EQ(group.GetProperty("Q", "c"), &first);

    // The backslash separates the steps of a path. The two B elements inside the first A are
    // counted, the b inside the lower-case a is not. An empty condition asks for a node without
    // one, so the first B is skipped and index 1 is found.
    auto tree = xml::TXmlReader().Read("<r><A><B Condition='x'/><B/></A><A/><a><b/></a></r>");
    EXPECT_EQ(tree->FindChildren("A\\B").size(), 2u);
    EXPECT_EQ(tree->FindFirstChild("A\\B", "")->GetIndex(), 1);
}

// What a background build is handed is the project's text as it was prepared, the bytes that a save wrote or the tree
// as it stands, and the build's own thread loads it into the build engine: a text of thousands of items held the window
// where the main thread parsed it.
TEST_F(ProjectFile, ABackgroundBuildLoadsTheTextThatWasPreparedOnItsOwnThread) {
    // Takes the place of the build engine: it keeps the text it was given and lets a build succeed
    // if that text contains the target's name.
    struct TFakeInterop : IMSBuildProjectInterop {
        explicit TFakeInterop(std::string_view source) : Source(source) {}
        bool Build(std::string_view target, std::string_view, TMSBuildVerbosity) override {
            return ContainsStr(Source, target);
        }
        std::string Query(std::string_view) override { return {}; }
        void Reload(std::string_view source, std::string_view) override {
            Source = source;
            LoadedOnTheMainThread = IsMainThread();
        }
        std::string Source;
        // Starts as true, so the check on it fails as well if Reload is not called at all.
        bool LoadedOnTheMainThread = true;
    };
    std::vector<Ref<TFakeInterop>> made;
    MSBuildProjectInterop = [&](std::string_view source, std::string_view) {
        return made.emplace_back(New<TFakeInterop>(source));
    };
    // The factory refers to made, so it is unset before made is destroyed.
    const TFinally unset([] { MSBuildProjectInterop = nullptr; });
    // One pass per source of the text: the tree as it was read, then the bytes that a save wrote.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "as read");
        made.clear();
        auto project = Open("<Target Name='Early'/>");
        if (saved)
            project->SaveToFile(FFile);
        const std::string prepared = project->GetXml();
        project->PrepareBackgroundBuild();
        ASSERT_EQ(made.size(), size_t{1});
        EXPECT_FALSE(ContainsStr(made[0]->Source, "Early")) << "the text was loaded as the build was prepared";
        // Removed after the preparation, so the two builds must differ: the one on the main thread
        // sees the tree without the target and fails, the one on the worker thread has the
        // prepared text and succeeds.
        project->RemoveTarget("Early");
        EXPECT_FALSE(project->Build("Early", "", {}));
        // Waits for the thread to end, so the checks after it read the interop's fields without a
        // race.
        TWorkerThread("build", [&](TWorkerThread&) { EXPECT_TRUE(project->Build("Early", "", {})); }).WaitFor();
        EXPECT_FALSE(made[0]->LoadedOnTheMainThread);
        EXPECT_EQ(made[0]->Source, prepared);
        project->ReleaseBackgroundBuild();
    }
}

TEST(OlderProjectFile, KeepsItsPersonalityInfoAndMendsANestedRoot) {
    auto doc = LoadXMLData(CreateXmlProjectFile("A.Personality", "Package")->Xml());
    SetPersonalityVersion(doc, "2.0", nullptr);
    // The document has no such option, and setting it does not add one: the read below gives empty
    // text.
    SetPersonalityInfoOptionValue(doc, "Missing", "x");
    EXPECT_EQ(GetPersonalityAndProjectType(doc).ProjectType, "Package");
    EXPECT_EQ(GetPersonalityVersion(doc, nullptr), "2.0");
    EXPECT_EQ(GetPersonalityInfoOptionValue(doc, "Missing"), "");
    EXPECT_FALSE(GetPersonalityNode(doc, "a.personality", false));

    // The root holds a second root whose name differs in case only. Asking for the node P moves
    // the content up, so afterwards P is found directly under the document's own root.
    doc = LoadXMLData("<QuorvelProject><quorvelproject><P>mine</P></quorvelproject></QuorvelProject>");
    EXPECT_EQ(GetPersonalityNode(doc, "P", false)->Text(), "mine");
    EXPECT_EQ(doc->FindRoot(ProjectRootName)->ChildText("P"), "mine");
}

}  // namespace
