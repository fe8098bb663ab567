/*
 * Keeps component templates as palette items, stores them in one library file and offers the
 * command that makes a new one from the designer's selection. The command copies the selection's
 * stream into an item and rewrites the library from the items then in the palette. Loading goes
 * the other way: the library is parsed whole, then its records fill existing or new items. When an
 * item is used, its delegate first offers to add the units it needs to the project and then hands
 * the stream to the designer. Registration and teardown share the placed action, the main form
 * handler and the loaded flag.
 */
#include "pellam/packages/templates/CompTemplates.h"

#include <QMenuBar>
#include <QPointer>
#include <cstring>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "base/WritesAside.h"
#include "pellam/packages/designer/CompName.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr char TemplateIdPrefix[] = "TComponentBased.Template.";
constexpr std::string_view CurrentSignature = "Quorvel Palette Template Library.\r\n\x1A";
constexpr std::string_view OldSignature = "Sarvik Component Template Library\r\n\x1A";
// Follows the current signature in the file. A version above OldVersion means that each record has
// a third chunk, the units.
constexpr uint32_t CurrentVersion = 512;
constexpr uint32_t OldVersion = 256;
constexpr char TemplateFilePathValue[] = "Template File Path";
constexpr char CCLibDirValue[] = "CCLibDir";
constexpr char TemplateFileNameValue[] = "Template File Name";

// The reader takes the signature by one fixed length before it knows which of the two it has, so
// both must be equally long.
static_assert(CurrentSignature.size() == 36 && OldSignature.size() == 36);

std::string Utf16(std::string_view text) {
    return Encode(text, TEncoding::Utf16LE);
}

// Lowest byte first: 300 becomes 2C 01 00 00. The shifts work on the unsigned value, and
// TLibraryReader::Int reads the same order back.
void PutInt(std::string& out, int32_t value) {
    const auto unsigned_ = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((unsigned_ >> shift) & 0xFF);
}

/// Reads a record's fields; a size that reaches past what it reads from is no library of ours.
class TLibraryReader {
public:
    // Holds a view, not a copy: the bytes must outlive the reader and every view it hands out.
    explicit TLibraryReader(std::string_view bytes) : FRest(bytes) {}

    bool AtEnd() const { return FRest.empty(); }
    std::string_view Rest() const { return FRest; }

    std::string_view Take(size_t count) {
        // Checked before anything is cut off, since remove_prefix past the end is undefined.
        if (count > FRest.size())
            throw ECCLibFormat();
        const std::string_view taken = FRest.substr(0, count);
        FRest.remove_prefix(count);
        return taken;
    }
    int32_t Int() {
        const std::string_view bytes = Take(4);
        uint32_t value = 0;
        // Goes from the highest byte down: 2C 01 00 00 gives 300. The cast to uint8_t keeps a byte
        // of 0x80 or more from being extended as a negative char and spoiling the bits above it.
        for (int index = 3; index >= 0; --index)
            value = value << 8 | static_cast<uint8_t>(bytes[index]);
        return static_cast<int32_t>(value);
    }
    /// A size field that must fit in what is left.
    size_t Size() {
        // Int has already moved past the four bytes of the field, so the size is compared with
        // what follows them.
        const int32_t size = Int();
        if (size < 0 || static_cast<size_t>(size) > FRest.size())
            throw ECCLibFormat();
        return static_cast<size_t>(size);
    }
    // The leading byte counts bytes, not characters: "TEdit" is stored with a length of 10. The
    // cast to uint8_t keeps lengths above 127 positive.
    std::string ShortText() { return Decode(Take(static_cast<uint8_t>(Take(1)[0])), TEncoding::Utf16LE); }
    /// A chunk: its count, then that many bytes. A record that ends before the count has an empty chunk.
    std::string_view Chunk() { return AtEnd() ? std::string_view() : Take(Size()); }

private:
    std::string_view FRest;
};

}  // namespace

// The item

TTemplatePalettePageItem::TTemplatePalettePageItem(const std::string* stream, const std::string& name,
                                                   const std::string& designerType,
                                                   TComponentPaletteManager& parentGroup, const QImage* bitmap,
                                                   const TStrings* units, const std::string& pageName)
    : TPalettePageItem(name, GenIDString(name), {}, {}, {}, {}, tavrin::pcCompat, parentGroup.Self()),
      FOriginalPageName(pageName) {
    AllocateBuffer(stream);
    const auto designer = ActiveDesigner();
    // The given type comes first, then that of the active designer, then the default, so the item
    // has a type to be saved under even when it is made with no designer open.
    FDesignerType = !designerType.empty() ? designerType : designer ? DesignerName(designer) : std::string(sTessel);
    AllocateImages(bitmap);
    if (units)
        FUnitDependencies = *units;
    // Only a type that was passed in can show the item at once; one made without a type starts
    // hidden until CheckValid compares it with a designer.
    SetVisible(designer && !designerType.empty() && SameText(designerType, DesignerName(designer)));
}

// The id comes from the name alone, so templates of the same name share it even when their pages
// or designer types differ, and the later one takes the earlier one's place.
std::string TTemplatePalettePageItem::GenIDString(std::string_view name) {
    return TemplateIdPrefix + std::string(name);
}

void TTemplatePalettePageItem::Delete() {
    auto* manager = ParentGroup();
    if (!manager)
        return;
    // Removing the item from its group may drop the last reference to it; this one keeps the
    // object alive until the method has returned.
    const Ref<IOTABasePaletteItem> self(this);
    DeleteCodeTemplate(*manager, GetIDString());
    SaveComponentTemplates(*manager);
}

std::optional<QImage> TTemplatePalettePageItem::GetImage(TPaintIconSize size) {
    return FBitmaps[size];
}

// Null leaves the buffer as it is. ReadComponentTemplates makes new items this way and has
// LoadFromLibrary fill them afterwards.
void TTemplatePalettePageItem::AllocateBuffer(const std::string* stream) {
    if (stream)
        FBuffer = *stream;
}

// Makes all three sizes from one bitmap, judged by its width: one of 24 pixels is scaled down to
// 16, copied for 24 and scaled up to 32. A null or empty bitmap leaves the images the item already
// has.
void TTemplatePalettePageItem::AllocateImages(const QImage* bitmap) {
    if (!bitmap || bitmap->isNull())
        return;
    for (const TPaintIconSize size : PaintIconSizes) {
        const int pixels = cActualIconSize[size];
        if (bitmap->width() == pixels) {
            FBitmaps[size] = bitmap->copy();
            continue;
        }
        QImage square = EmptySquare(pixels);
        if (bitmap->width() <= pixels)
            ScaleBitmapUp(*bitmap, square);
        else
            ScaleBitmapDown(*bitmap, square);
        FBitmaps[size] = square;
    }
    // The store's slots still show the earlier images, so they are given back. Slot 0 is the
    // shared default and -1 means none, hence the test for above 0; setting -1 keeps a slot from
    // being released twice.
    if (auto* manager = ParentGroup())
        for (const TPaintIconSize size : PaintIconSizes)
            if (int& slot = FIconIndecies[size]; slot > 0) {
                manager->PaletteIcons().Release(slot, size);
                slot = -1;
            }
}

// Offers to add the needed units that the active project lacks. Yes opens and adds them, No goes
// on without them, and Cancel throws EAbort, which passes through GetDesignerStream so that
// nothing is pasted. Without an active project there is no question.
void TTemplatePalettePageItem::EnsureUnits() {
    auto& group = tavrin::MainProjectGroup();
    tavrin::TBaseProject* project = group.GetActiveProjectObject();
    const auto projectIntf = group.GetActiveProject();
    if (!project || !projectIntf)
        return;
    // Noted before any file is opened, as opening may bring another module to the front; it is
    // shown again at the end.
    tavrin::TDocModule* active = tavrin::ActiveModule();
    TStrings missing;
    for (const auto& file : FUnitDependencies)
        if (!file.empty() && !project->FileInProject(file))
            missing.push_back(file);
    if (missing.empty())
        return;
    TStrings names;
    for (const auto& file : missing)
        names.push_back(tavrin::ExtractModuleName(file));
    const std::string question =
        Format(missing.size() == 1 ? sUnitNeededInProject : sUnitsNeededInProject, Join(names, ", "));
    const TModalResult answer = MessageDlg(question, TMsgDlgType::Confirmation, Yes | No | Cancel);
    if (answer == TModalResult::Cancel)
        throw EAbort();
    if (answer == TModalResult::Yes)
        for (const auto& file : missing)
            if (auto* opened = tavrin::CallDefaultOpenProc(file, true))
                if (auto module = Supports<tavrin::IBaseModule>(opened))
                    module->AddToProject(projectIntf);
    if (active)
        if (auto module = Supports<tavrin::IBaseModule>(active))
            module->Show();
}

Owned<TPaletteItemDelegate> TTemplatePalettePageItem::CreateItemDelegate() {
    return NewOwned<TTemplatePalettePageItemDelegate>(*this);
}

// The delegate

TTemplatePalettePageItemDelegate::TTemplatePalettePageItemDelegate(TTemplatePalettePageItem& item)
    : TInternalPaletteItemDelegate(item), FTemplatePalettePageItem(item) {}

std::optional<QImage> TTemplatePalettePageItemDelegate::GetImage(TPaintIconSize size) {
    return FTemplatePalettePageItem.GetImage(size);
}

// Compares the form extension without regard to case, not the fuller name that CustomModuleName
// gives. No designer, or one without a root, hides the item.
void TTemplatePalettePageItemDelegate::CheckValid(const Ref<IDesigner>& customModule) {
    FOuter.SetVisible(customModule && customModule->GetRoot() &&
                      SameText(DesignerName(customModule), FTemplatePalettePageItem.FDesignerType));
}

Ref<IDesignComponent> TTemplatePalettePageItemDelegate::CreateComponent(const Ref<IDesigner>& designer,
                                                                        const Ref<IDesignComponent>& parent,
                                                                        const TRect& rect) {
    const auto target = designer ? designer : ActiveDesigner();
    auto paster = Supports<IDesignerFrames>(target);
    if (!paster)
        return nullptr;
    // The stream may hold several components, and the designer places them itself, so there is no
    // single one to return: the answer is null after a successful paste too.
    if (const auto stream = GetDesignerStream())
        paster->PasteStream(*stream, parent, rect);
    return nullptr;
}

// Both ways of using a template, CreateComponent and GetData, come through here. The call can show
// the question about units and can throw EAbort, so it is not a mere getter; the tests above it
// avoid asking when there is nothing to paste.
std::optional<std::string> TTemplatePalettePageItemDelegate::GetDesignerStream() {
    const auto designer = ActiveDesigner();
    if (!designer || !designer->GetRoot() || FTemplatePalettePageItem.FBuffer.empty())
        return std::nullopt;
    FTemplatePalettePageItem.EnsureUnits();
    return FTemplatePalettePageItem.FBuffer;
}

std::string TTemplatePalettePageItemDelegate::GetFormat() {
    return TemplateComponentsFormat;
}

bool TTemplatePalettePageItemDelegate::GetData(const std::string& format, std::string& data) {
    if (!QueryGetData(format))
        return false;
    const auto stream = GetDesignerStream();
    if (!stream)
        return false;
    data = *stream;
    return true;
}

// Appends one record: its size, then "type*name" and the page, each after a length byte, then the
// icon, the components and the units, each after a four-byte count. LoadFromLibrary and
// ReadComponentTemplates depend on this order.
void TTemplatePalettePageItemDelegate::SaveToLibrary(std::string& library) {
    auto& item = FTemplatePalettePageItem;
    const std::string name = Utf16(item.FDesignerType + "*" + item.GetName());
    const std::string page = Utf16(item.FOriginalPageName);
    // The sizes are in bytes, two for each UTF-16 unit, so the limit is doubled. Each must fit the
    // single length byte written below.
    if (name.size() > 2 * MaxTemplateFieldLength || page.size() > 2 * MaxTemplateFieldLength)
        throw Exception(sTemplateNameTooLong);
    std::string icon;
    // One image is saved, that of the current button height: at height 30 it is the medium one of
    // 24 pixels. On loading, AllocateImages scales the other two from it.
    const TPaintIconSize size = IconSize(tavrin::EnvironmentOptions().ToolPaletteButtonHeight.Value());
    if (const auto& bitmap = item.FBitmaps[size])
        icon = EncodeBmp(*bitmap);
    std::string units;
    for (const auto& unit : item.FUnitDependencies)
        (units += unit) += "\r\n";
    // Converted before the record is put together, because the count written for the chunk must be
    // that of the encoded bytes.
    units = Encode(units, TEncoding::Ansi);

    std::string record;
    record += static_cast<char>(name.size());
    record += name;
    record += static_cast<char>(page.size());
    record += page;
    for (const std::string* chunk : {&icon, &item.FBuffer, &units}) {
        PutInt(record, static_cast<int32_t>(chunk->size()));
        record += *chunk;
    }
    // The size leaves out its own four bytes. For "sfm*TEdit" on page "Samples" with three empty
    // chunks it is 1 + 18 + 1 + 14 + 12 = 46.
    PutInt(library, static_cast<int32_t>(record.size()));
    library += record;
}

// Takes all chunks out before it touches the item, so a wrong size throws with the item unchanged.
// An empty icon chunk keeps the item's images, and the old version keeps its units.
void TTemplatePalettePageItemDelegate::LoadFromLibrary(std::string_view chunks, uint32_t version) {
    TLibraryReader reader(chunks);
    const std::string_view icon = reader.Chunk();
    const std::string_view components = reader.Chunk();
    const std::string_view units = version > OldVersion ? reader.Chunk() : std::string_view();
    auto& item = FTemplatePalettePageItem;
    if (!icon.empty()) {
        // Read by its own kind: Qt's reader, left to find it, would map every image plugin on the first icon.
        try {
            // An icon that cannot be decoded is passed over, and the components and units are
            // still loaded.
            const QImage bitmap = DecodeImage(icon).toImage();
            item.AllocateImages(&bitmap);
        } catch (const EConvertError&) {
        }
    }
    const std::string buffer(components);
    item.AllocateBuffer(&buffer);
    if (version > OldVersion) {
        item.FUnitDependencies.clear();
        // The units chunk ends with a line break, so splitting it can leave an empty last line,
        // which is no unit.
        for (auto& line : SplitLines(Decode(units, TEncoding::Ansi)))
            if (!line.empty())
                item.FUnitDependencies.push_back(std::move(line));
    }
}

// The manager's operations

Ref<IOTAComponentPaletteItem> AddComponentTemplate(TComponentPaletteManager& manager, const std::string& page,
                                                   const std::string& name, const std::string& designerType,
                                                   const std::string* stream, const QImage* bitmap,
                                                   const TStrings* unitDependencies) {
    // Refused before the palette changes, so that a name too long to be saved does not first
    // displace the template it would replace.
    if (!TemplateNameFits(designerType.empty() ? std::string_view(sTessel) : designerType, name, page))
        throw Exception(sTemplateNameTooLong);
    const auto& base = manager.ComponentsGroup();
    // A template of the same name has the same id and is taken out first, so that adding one again
    // replaces it.
    base->RemoveItem(TTemplatePalettePageItem::GenIDString(name), true);
    auto item = New<TTemplatePalettePageItem>(stream, name, designerType, manager, bitmap, unitDependencies, page);
    auto group = base->AddGroup(page, page);
    group->AddItem(item);
    // Told once the item is in its group, so that whoever listens can find it there.
    if (const auto& services = manager.Services())
        services->ItemAdded(group, item);
    return item;
}

// Changes the palette but not the file; TTemplatePalettePageItem::Delete saves afterwards. An
// unknown id does nothing.
void DeleteCodeTemplate(TComponentPaletteManager& manager, const std::string& idString) {
    const auto& base = manager.ComponentsGroup();
    auto group = base->FindItemGroup(idString);
    if (!group)
        return;
    // Fetched before the removal, since ItemRemoved needs the item and the group can no longer
    // find it afterwards.
    auto item = group->FindItem(idString, false);
    group->RemoveItem(idString, false);
    if (const auto& services = manager.Services(); services && item)
        services->ItemRemoved(group, item);
}

// Looks at the items directly on each page and takes those that are templates, in palette order,
// which thus becomes the order of the records in the file.
std::string ComponentTemplateLibrary(TComponentPaletteManager& manager) {
    std::string library(CurrentSignature);
    PutInt(library, static_cast<int32_t>(CurrentVersion));
    const auto& base = manager.ComponentsGroup();
    for (int page = 0; page < base->GetCount(); ++page)
        if (auto group = Supports<IOTAPaletteGroup>(base->GetItem(page)))
            for (int index = 0; index < group->GetCount(); ++index)
                if (auto item = Supports<IInternalTemplateItem>(group->GetItem(index)))
                    item->SaveToLibrary(library);
    return library;
}

void ReadComponentTemplates(TComponentPaletteManager& manager, std::string_view library) {
    TLibraryReader reader(library);
    const std::string_view signature = reader.Take(CurrentSignature.size());
    uint32_t version;
    // The current signature is followed by a version number. The old one is not: its records begin
    // at once, so reading a number there would swallow the first record's size.
    if (signature == CurrentSignature)
        version = static_cast<uint32_t>(reader.Int());
    else if (signature == OldSignature)
        version = OldVersion;
    else
        throw ECCLibFormat();

    // Every record is read before any template changes, so that a damaged library adds nothing.
    struct TRecord {
        std::string DesignerType, Name, Page;
        std::string_view Chunks;
    };
    std::vector<TRecord> records;
    while (!reader.AtEnd()) {
        // Each record has a reader of its own, so a wrong length inside it throws instead of
        // running on into the next record.
        TLibraryReader record(reader.Take(reader.Size()));
        std::string field = record.ShortText();
        TRecord read;
        // The first star divides: "sfm*TEditTemplate" gives the type "sfm" and the name
        // "TEditTemplate", and further stars stay in the name. Without a star the whole field is
        // the name, of the default type.
        if (const auto star = field.find('*'); star != std::string::npos) {
            read.DesignerType = field.substr(0, star);
            read.Name = field.substr(star + 1);
        } else {
            read.DesignerType = sTessel;
            read.Name = std::move(field);
        }
        read.Page = record.ShortText();
        // A view into the library, still read by the second loop, so the caller's bytes must stay
        // in place until this function returns.
        read.Chunks = record.Rest();
        // The chunks' sizes are checked now too.
        TLibraryReader chunks(read.Chunks);
        chunks.Chunk();
        chunks.Chunk();
        if (version > OldVersion)
            chunks.Chunk();
        if (read.Name.empty() || read.Page.empty())
            throw ECCLibFormat();
        records.push_back(std::move(read));
    }

    const auto& base = manager.ComponentsGroup();
    for (const auto& record : records) {
        // A template that is already in the palette is refilled where it stands: it takes the
        // record's contents and original page name but is not moved to that page.
        auto item = base->FindItem(TTemplatePalettePageItem::GenIDString(record.Name), true);
        if (!item)
            item =
                AddComponentTemplate(manager, record.Page, record.Name, record.DesignerType, nullptr, nullptr, nullptr);
        if (auto templateItem = Supports<IInternalTemplateItem>(item)) {
            templateItem->LoadFromLibrary(record.Chunks, version);
            templateItem->SetOriginalPageName(record.Page);
            templateItem->SetDesignerType(record.DesignerType);
        }
    }
    // Sent after all records are in, so that the manager handles the root in front with the new
    // items and their types in place.
    if (auto designer = ActiveDesigner(); designer && designer->GetRoot())
        manager.RootActivatedEvent(designer);
}

// Directory and file name fall back separately: the first directory setting, then the second, then
// the application's data directory; a missing file name is made from the options file's base name.
// The directory need not exist yet, as saving creates it.
std::string ComponentTemplateFileName() {
    std::string directory, fileName;
    if (tavrin::HasAppIniFile()) {
        auto& settings = tavrin::AppIniFile();
        directory = settings.ReadString(TemplatesSection, TemplateFilePathValue);
        if (directory.empty())
            directory = settings.ReadString(TemplatesSection, CCLibDirValue);
        fileName = settings.ReadString(TemplatesSection, TemplateFileNameValue);
    }
    if (directory.empty())
        directory = tavrin::fnAppDataDir();
    if (fileName.empty())
        fileName = LowerCase(tavrin::OptionsFileBaseName) + ".sct";
    return IncludeTrailingPathDelimiter(directory) + fileName;
}

void LoadComponentTemplates(TComponentPaletteManager& manager) {
    const std::string fileName = ComponentTemplateFileName();
    if (!FileExists(fileName))
        return;
    try {
        // The file's contents are a temporary that lives until the call is over, which is as long
        // as the records' views need them.
        ReadComponentTemplates(manager, ReadDocumentFile(fileName));
    } catch (const Exception& error) {
        // Moved out of the way of the next save, which would replace it with the new template alone. Shown, not
        // thrown: the IDE goes on without these templates.
        Guarded([&] { throw Exception(Format(sUnreadableLibrary, fileName, error.what(), SetFileAside(fileName))); });
    }
}

void SaveComponentTemplates(TComponentPaletteManager& manager) {
    const std::string fileName = ComponentTemplateFileName();
    ForceDirectories(ExtractFileDir(fileName));
    // The whole library is made in memory before the writing starts, so a template that
    // SaveToLibrary refuses leaves the file as it was.
    WriteFileAside(fileName, ComponentTemplateLibrary(manager));
}

// The command

namespace {

/// The files of the project's units that hold the classes of the components: frames placed inline.
TStrings UnitDependencies(const TDesignSelection& selection) {
    TStrings files;
    auto project = Supports<tavrin::IProject>(tavrin::MainProjectGroup().GetActiveProject());
    if (!project)
        return files;
    const auto entries = project->GetFormList();
    const std::function<void(const Ref<IDesignComponent>&)> visit = [&](const Ref<IDesignComponent>& component) {
        // A form named "Frame2" has the class "TFrame2", which is how a placed frame is matched to
        // its file. The search in the list keeps two frames of one class from naming their file
        // twice.
        for (const auto& entry : entries)
            if (entry && SameText("T" + entry->FormName, component->GetClassName()) &&
                IndexText(entry->FileName(), files) < 0)
                files.push_back(entry->FileName());
    };
    for (const auto& component : selection)
        if (component)
            visit(component);
    return files;
}

// A QPointer turns null when its action is destroyed elsewhere, so DoneCompTemplates does not
// delete it twice. A filled list also tells AddTemplateCommand that the command is in place.
std::vector<QPointer<QAction>> Placed;

// Mirrors the conditions on which CreateComponentTemplate returns early, except for an empty
// stream. A selection of the root alone does not count.
bool CanCreateTemplate() {
    const auto designer = ActiveDesigner();
    if (!designer || !designer->GetRoot() || !Supports<IDesignerFrames>(designer) || !ComponentPaletteManager())
        return false;
    for (const auto& component : designer->GetSelection())
        if (component && !component->IsRoot())
            return true;
    return false;
}

}  // namespace

void CreateComponentTemplate() {
    auto* manager = ComponentPaletteManager();
    const auto designer = ActiveDesigner();
    auto copier = Supports<IDesignerFrames>(designer);
    if (!manager || !copier)
        return;
    TDesignSelection selection;
    for (const auto& component : designer->GetSelection())
        if (component && !component->IsRoot())
            selection.push_back(component);
    if (selection.empty())
        return;
    // Taken before the dialog opens, so the template holds the selection as it was when the
    // command started.
    const std::string stream = copier->CopySelectionStream();
    if (stream.empty())
        return;
    const std::string designerType = DesignerName(designer);

    TComponentNameDlg dialog;
    // The first selected component stands for all: a TButton suggests the name "TButtonTemplate"
    // and its own icon.
    const std::string className = selection.front()->GetClassName();
    dialog.ComponentName->setText(ToQt(className + "Template"));
    dialog.SetDesignerType(designerType);
    std::optional<QImage> icon = LoadPaletteBitmap(className, pisMedium, false);
    if (!dialog.Execute(icon ? &*icon : nullptr))
        return;
    const std::string name = FromQt(dialog.ComponentName->text());
    const std::string page = FromQt(dialog.PageList->currentText());
    const TStrings units = UnitDependencies(selection);
    const QImage bitmap = dialog.GetBitmap();
    // An empty bitmap is passed as null, which leaves the item without images of its own.
    AddComponentTemplate(*manager, page, name, designerType, &stream, bitmap.isNull() ? nullptr : &bitmap, &units);
    SaveComponentTemplates(*manager);
}

namespace {

// Zero while no handler is registered; this keeps a repeated registration from adding a second
// one.
uint64_t MainFormHandler = 0;

void AddTemplateCommand() {
    const auto services = Service<INTAServices>();
    // Both the main form's event and a direct call can come here, and the filled list stops the
    // second. Without a menu the list stays empty, so a later call can still place the command.
    if (!services || !services->GetMainMenu() || !Placed.empty())
        return;
    auto* action = new TAction(nullptr, {.Name = "ComponentInstallCompositeCommand",
                                         .Caption = "Create Component &Template...",
                                         .Category = "Component",
                                         .Hint = "Create Component Template",
                                         .Execute = CreateComponentTemplate,
                                         .Enabled = CanCreateTemplate});
    SetMenuItemName(action, "ComponentInstallCompositeItem");
    SetFormerNames(action, {"ComponentCreateTemplateCommand", "ComponentCreateTemplateItem"});
    // The command goes right after "ComponentN1" if the menu has that item, and otherwise becomes
    // the first entry of "ComponentMenu".
    const bool grouped = FindMenuItem(services->GetMainMenu(), "ComponentN1") != nullptr;
    services->AddActionMenu(grouped ? "ComponentN1" : "ComponentMenu", action, action,
                            grouped ? TOTAMenuPlace::After : TOTAMenuPlace::FirstChild);
    Placed.emplace_back(action);
}

}  // namespace

void LoadComponentTemplatesOnce() {
    auto* manager = ComponentPaletteManager();
    if (tavrin::TemplatesLoaded || !manager)
        return;
    // Set before loading, so a library that fails is not tried again at the next call. Without a
    // manager the flag stays clear, and a later call can still load.
    tavrin::TemplatesLoaded = true;
    // A library that cannot be read is shown; the IDE goes on without its templates.
    Guarded([&] { LoadComponentTemplates(*manager); });
}

void InitCompTemplates() {
    LoadComponentTemplatesOnce();
}

void IDERegisterCompTemplates() {
    if (!MainFormHandler)
        MainFormHandler = tavrin::MainFormCreated().Add(AddTemplateCommand);
    // Loaded after the main window appeared, the command goes there at once.
    if (tavrin::QuorvelIDE)
        AddTemplateCommand();
}

// Undoes the registration and resets all the state, so that registering and loading can start
// over. The list is emptied before its actions are deleted, and deleting one that is already gone
// does nothing.
void DoneCompTemplates() {
    if (MainFormHandler)
        tavrin::MainFormCreated().Remove(MainFormHandler);
    MainFormHandler = 0;
    for (auto& item : std::exchange(Placed, {}))
        delete item.data();
    tavrin::TemplatesLoaded = false;
}

}  // namespace pellam
