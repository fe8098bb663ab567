/*
 * Makes the argument objects that tell which values an option takes. CreateArgumentInfo picks a
 * class by type and moves the whole TArgumentInfo into it; each class then shows, through the
 * interfaces it adds, the fields that its type uses.
 */
#include "tavrin/build/options/OptionArguments.h"

namespace tavrin {
namespace {

class TArgument : public virtual IOTAOptionArgument {
public:
    std::string Description() override { return Info.Description; }
    TOTAOptionArgumentType GetType() override { return Info.Type; }
    std::string Separator() override { return Info.Separator; }

    TArgumentInfo Info;
};

// Serves both Number and DecimalNumber, which GetType still tells apart.
struct TIntegerArgument : TArgument, IOTAIntegerArgument {
    int64_t LowerLimit() override { return Info.LowerLimit; }
    int64_t UpperLimit() override { return Info.UpperLimit; }
};

struct TFileNameArgument : TArgument, IOTAFileNameArgument {
    std::string Filter() override { return Info.Filter; }
};

struct TListArgument : TArgument, IOTAListArgument {
    bool AllowsMerging() override { return Info.AllowsMerging; }
    char ValueDelimiter() override { return Info.ValueDelimiter; }
};

// Answers both as a list and as a file name, so it repeats the filter.
struct TFileListArgument : TListArgument, IOTAFileNameArgument {
    std::string Filter() override { return Info.Filter; }
};

struct TValueListArgument : TArgument, IOTAEnumerationArgument {
    const TOTAArgumentEnumeration& Values() override { return Info.Values; }

    std::string ValueDescription(std::string_view value) override {
        // The first match wins, and a value outside the list gives an empty text.
        for (const auto& item : Info.Values)
            if (SameText(item.Value, value))
                return item.Description;
        return {};
    }
};

Ref<TArgument> NewArgument(TOTAOptionArgumentType type) {
    using enum TOTAOptionArgumentType;
    // Directory gets the plain class, as it shows neither filter nor limits.
    switch (type) {
        case String:
        case Directory: return New<TArgument>();
        case StringList:
        case DirectoryList: return New<TListArgument>();
        case Filename: return New<TFileNameArgument>();
        case FileList: return New<TFileListArgument>();
        case Number:
        case DecimalNumber: return New<TIntegerArgument>();
        case Enumeration: return New<TValueListArgument>();
        case None: break;
    }
    return nullptr;
}

}  // namespace

bool HoldsPaths(IOTAProjectOption& option) {
    using enum TOTAOptionArgumentType;
    constexpr TOTAOptionArgumentTypes paths{Filename, FileList, Directory, DirectoryList};
    // A plain switch has no argument and so holds no paths.
    const auto argument = option.Argument();
    return argument && paths.Has(argument->GetType());
}

Ref<IOTAOptionArgument> CreateArgumentInfo(TArgumentInfo info) {
    auto argument = NewArgument(info.Type);
    // The type None gives no object, so the info is dropped and null returned.
    if (argument)
        argument->Info = std::move(info);
    return argument;
}

}  // namespace tavrin
