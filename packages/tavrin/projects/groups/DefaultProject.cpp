/*
 * Keeps the default project options in one XML document, read when the object is made and held in
 * memory from then on. Single options are read from and written to the default personality's node,
 * with the type of the value in an attribute beside its text. Saving writes the whole document, so
 * nodes that other personalities changed go with it. Personalities that manage defaults of their
 * own are reached through their trait.
 */
#include "tavrin/projects/groups/DefaultProject.h"

#include <optional>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "base/xml/XmlIniFile.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

constexpr char OptionSection[] = "Option", TypeAttribute[] = "Type";
constexpr char StringType[] = "String", BooleanType[] = "Boolean", IntegerType[] = "Integer";

Ref<IXMLDocument> LoadOrCreate(const std::string& fileName) {
    // This empty document is the result unless a loaded one replaces it, so a failed load still
    // leaves something to work with.
    auto doc = NewXMLDocument();
    if (FileExists(fileName)) {
        Guarded([&] {
            try {
                auto loaded = LoadXMLDocument(fileName);
                // Readable XML with another root is handled like a damaged file: the throw ends in
                // the catch below, which sets the file aside.
                if (!loaded->FindRoot(ProjectRootName))
                    throw EXMLDocError("It is not a project file.");
                doc = loaded;
            } catch (const Exception& error) {
                // SetFileAside runs while the message is being put together, so the old file is
                // already out of the way when the error is reported and a later save does not
                // write over it.
                throw Exception(
                    Format("The default project options cannot be read, and start anew.\n%s\n"
                           "The file was kept as %s.",
                           error.what(), SetFileAside(fileName)));
            }
        });
    }
    doc->FindOrAddRoot(ProjectRootName);
    GetPersonalityNode(doc, sDefaultPersonality, true);
    return doc;
}

class TDefaultProjectWrapper : public ICustomProjectOptions, public IDefaultProject {
public:
    // ICustomProjectOptions
    TVariant GetOption(std::string_view name) override;
    void SetOption(std::string_view name, const TVariant& value) override;
    std::string GetTargetName() override { return {}; }
    bool GetModified() override { return FModified; }
    /// Only saving ends it.
    void SetModified(bool) override { FModified = true; }
    void Save() override {
        // The file has its new bytes at once and reaches the disk aside, the window going on meanwhile; if it cannot
        // get there, the old file is put back, the failure shown, and the options are still to be saved.
        std::optional<TSaveTogether> alone;
        // Inside a larger save this file simply joins it. Otherwise the save gets a TSaveTogether
        // of its own, which must be told the file before it is written and is finished below.
        if (!TSaveTogether::Current()) {
            alone.emplace(ExtractFilePath(FDefFileName));
            const std::string planned[] = {FDefFileName};
            alone->Expect(planned);
        }
        TSafeFileStream file(FDefFileName);
        WriteProjectXml(file, FDefaultOptions->Xml());
        file.Commit();
        // Cleared before the bytes have reached the disk; the callback below sets it again if they
        // do not get there.
        FModified = false;
        // A larger save is finished by whoever began it, not here.
        if (!alone)
            return;
        if (!alone->WaitsForTheDisk())
            return alone->Done();
        // The reference in the callback keeps this object alive until the outcome is known, even
        // if everyone else has let go of it. Rethrowing passes the error on after the flag is set.
        DoneAside(*alone, [self = Ref<TDefaultProjectWrapper>(this)](std::exception_ptr error) {
            if (!error)
                return;
            self->FModified = true;
            std::rethrow_exception(error);
        });
    }
    bool GetLoadingDesktop() override { return FLoadingDesktop; }
    void SetLoadingDesktop(bool loading) override { FLoadingDesktop = loading; }
    void ReloadIDEOptions() override {}
    void Edit(std::string_view, std::string_view) override {}

    // IDefaultProject
    Ref<ICustomProjectOptions> GetProjectOptions() override { return this; }
    Ref<IXMLNode> GetPersonalityOptionsNode(std::string_view personality) override {
        return GetPersonalityNode(FDefaultOptions, personality, true);
    }
    bool SupportsDefaultOptions(std::string_view personality) override {
        return PersonalityServices()->FindTrait<IDefaultOptionsTrait>(personality) != nullptr;
    }
    Ref<ICustomProjectOptions> GetPersonalityDefaultOptions(std::string_view personality) override {
        auto trait = PersonalityServices()->GetTrait<IDefaultOptionsTrait>(personality);
        return trait ? trait->GetDefaultProjectOptions() : nullptr;
    }
    void EditDefaultOptions(std::string_view personality) override {
        if (auto options = GetPersonalityDefaultOptions(personality))
            options->Edit({}, {});
    }
    void NotifyDefaultOptionsTraits() override {
        // The lookup must tolerate personalities without the trait, which are passed over here.
        for (const auto& personality : PersonalityServices()->GetPersonalities())
            if (auto trait = PersonalityServices()->FindTrait<IDefaultOptionsTrait>(personality))
                trait->DefaultProjectNotify();
    }

private:
    const std::string FDefFileName = fnAppDataDir() + "DefProject.orvoproj";
    // Members are initialised in the order of their declaration, so FDefFileName has to stay above
    // this one, which reads it.
    const Ref<IXMLDocument> FDefaultOptions = LoadOrCreate(FDefFileName);
    bool FModified = false;
    bool FLoadingDesktop = false;
};

TVariant TDefaultProjectWrapper::GetOption(std::string_view name) {
    // An option that is not stored gives an empty string, while one with an unknown type gives an
    // empty variant. An Integer with the text "12" gives 12, one with "abc" gives 0, and a Boolean
    // is true for "True" alone. Asking also makes the personality's node if it is missing.
    auto value = TXmlIniFile(GetPersonalityOptionsNode(sDefaultPersonality)).ValueNode(OptionSection, name);
    if (!value)
        return "";
    const std::string type = value->Attribute(TypeAttribute), text = value->Text();
    if (SameText(type, BooleanType))
        return SameText(text, "True");
    if (SameText(type, IntegerType))
        return TryStrToInt64(text).value_or(0);
    return SameText(type, StringType) ? text : TVariant();
}

void TDefaultProjectWrapper::SetOption(std::string_view name, const TVariant& value) {
    // Whatever is neither Boolean nor Integer is stored as a String and comes back from GetOption
    // as text.
    const char* type = value.Kind() == TVariant::TKind::Boolean   ? BooleanType
                       : value.Kind() == TVariant::TKind::Integer ? IntegerType
                                                                  : StringType;
    TXmlIniFile ini(GetPersonalityOptionsNode(sDefaultPersonality));
    ini.WriteString(OptionSection, name, value.AsString());
    // The value has to be written first, as that makes the node that gets the attribute. Without
    // the type, GetOption would return an empty variant.
    ini.ValueNode(OptionSection, name)->SetAttribute(TypeAttribute, type);
    FModified = true;
}

}  // namespace

// Null until it is assigned; LoadDefaultProject only returns a new object and does not set it.
Ref<IDefaultProject> DefaultProject;

Ref<IDefaultProject> LoadDefaultProject() {
    return New<TDefaultProjectWrapper>();
}

}  // namespace tavrin
