#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "compiler/PascalProperties.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/PascalValues.h"

namespace vorn::gdb {

/// The walk over one value of a stopped thread, or over the local variables of one of its frames. gdb is asked on
/// the process's thread aside, never on the caller's: a walk answers deferred until what it reads is there, and then
/// completes as an inspection of its own (InspectResult, its own call number). Until then it shows nothing.
class TInspect : public IVornInspect {
public:
    /// Of an expression as gdb reads it, in a frame.
    TInspect(TProc& proc, TThread& thread, std::string expr, uint32_t frame)
        : FProc(&proc), FThread(&thread), FAsked(expr), FExpr(std::move(expr)), FFrame(frame), FLocals(false) {}
    /// Of an expression as the user wrote it, in the frame that the place names, which is found aside.
    TInspect(TProc& proc, TThread& thread, std::string_view expr, const TCodePos& place)
        : FProc(&proc), FThread(&thread), FAsked(expr), FFrame(0), FLocals(false), FPlace(place) {}
    /// Of the local variables of a frame, counted from 1 as the call stack counts them.
    TInspect(TProc& proc, TThread& thread, uint32_t frame)
        : FProc(&proc), FThread(&thread), FFrame(0), FLocals(true), FCallFrame(frame) {}

    /// Reads the value aside; answers what GetLastResult answers meanwhile.
    TResult Start();

    TResult GetLastResult() override { return FLoading ? FPending : FLastResult; }
    uint32_t GetKind() override;
    uint32_t GetStatus() override;
    bool GetError() override { return !FLoading && !FError.empty(); }
    // Named as asked ("Items[1]", "EFoo($7FF0)^"), not as gdb reads it ("Items^[1]", "EFoo(0x7FF0)^"); what is built on
    // it, such as a watch of a member, takes what gdb reads.
    std::string GetExpression() override { return FLoading || !FLocals ? FAsked : FExpr; }
    std::string GetFullExpression() override { return FLoading ? FAsked : FExpr; }
    std::string GetTypeName() override { return FLoading ? std::string() : FShownType; }
    std::string GetAddress() override { return FLoading ? std::string() : FAddress; }
    std::string GetValue() override { return FLoading ? std::string() : FValue; }
    std::string GetErrorText() override { return FLoading ? std::string() : FError; }

    uint32_t GetMemberCount(TMemberList list) override;
    uint32_t GetAncestorCount() override { return FLoading ? 0 : static_cast<uint32_t>(FParts.Ancestors.size()); }
    TResult GetAncestor(uint32_t index, TInspectAncestor& ancestor) override;
    TResult GetMember(TMemberList list, uint32_t index, TInspectMember& member) override;
    TResult Refresh() override { return Start(); }
    uint32_t SetDisplayFlags(uint32_t flags) override;
    TResult Inspect(TMemberList list, uint32_t index, Ref<IVornInspect>& inspect) override;
    TResult SetRange(int32_t start, uint32_t count) override;
    TResult Bind() override;
    int32_t GetRangeStart() override;
    void Close() override;

private:
    /// A member of the value, with the type that the program names it by.
    struct TRow {
        TValueParts::TPart Part;
        std::string Type;
    };
    /// A method or a property of an object's class, as its class declares it.
    struct TClassRow {
        std::string Name, Type, Value;
        uint64_t Address = 0;
        uint32_t Flags = 0;
        bool Error = false;
        /// As for a field: the index into the ancestors of the class that declares it, -1 for the object's own.
        int Ancestor = -1;
        /// What a property that can be walked down to is read as: its field, or the object that its reader gave.
        std::string Expr;
        /// A property read on request has been read since the value was.
        bool Read = false;
    };

    static constexpr uint32_t CanChange = 0x1, CanInspect = 0x2, OnRequest = 0x800;
    static constexpr uint32_t StatusHasRange = 0x2, StatusCanModify = 0x8, StatusRangeLimited = 0x10;
    static constexpr uint32_t KindWithMembers = 0, KindPlain = 1, KindFailed = 3;
    static constexpr uint32_t GetterProperties = 0x10, SortByName = 0x40;
    /// gdb prints no more elements of an array than this.
    static constexpr uint32_t MaxRangeElements = 200;

    // Reading the value and showing it (GdbInspect.cpp).
    std::string MemberExpr(const std::string& name) const;
    /// What the work aside read becomes what the walk shows, on the thread that asked; a walk whose reading was
    /// cut short (its program or gdb ended) shows why.
    void Arrived(bool done);
    /// The members in the order asked for: sorted within the fields of each class, so that each ancestor's fields
    /// stay together, or as declared.
    void Arrange();
    /// On the thread aside: reads the value, with the range it was given; a range that cannot be read gives way to
    /// the one before it, and the walk answers why.
    void ReadValue();
    /// On the thread aside: keeps where the value's object is now in a variable of gdb's own, which the walk reads
    /// from now on in place of its expression; such a variable outlives the frame and every stop of the session. An
    /// object reference keeps its object, anything else its own memory. Answers why it cannot.
    std::string BindHere();
    /// The frame and the expression that gdb reads, which the walk learns aside the first time it reads.
    void Resolve();
    void Load();

    // The value, its elements, their types and a frame's locals as gdb reads them (GdbInspectValues.cpp).
    /// The type as the sources spell it: Pascal's names ignore case, and so do those that compare them. An array
    /// that has no name of its own is written as Pascal declares it, not as gdb's C does: one of fixed bounds with the
    /// lowest bound of each dimension, read from where its element 0 would lie.
    std::string TypeOf(const std::string& expr);
    /// A field's type as its class declares it, from one look at the declaration of each class that the value's
    /// fields come from, where gdb's C prints the field plainly ("ANSISTRING FCAPTION;"); nothing where it does not,
    /// as for an array's or a routine's declarator, which gdb is then asked of the field alone.
    std::optional<std::string> DeclaredType(const TValueParts::TPart& part,
                                            std::map<int, TTextMap<std::string>>& declared);
    /// "$00007FFFFFFFE320" as Pascal writes an address; not nil.
    static bool IsAddressValue(std::string_view value);
    /// A name alone, or an element of it by constant indexes: "Entries[1]", not "Items[I]" nor "List^[1]".
    static bool IsPlainName(std::string_view expr);
    void LoadValue();
    /// Names the elements by their own index, and with a range set reads just those elements.
    void LoadElements();
    /// The bounds of the array. A dynamic array keeps its highest index just before its first element; a static
    /// one's low bound is where element 0 would lie before it. gdb's C reads both safely, and its element
    /// addresses keep the Pascal bounds.
    std::optional<std::pair<int64_t, int64_t>> Bounds();
    /// Names and values of the parts as the sources spell them.
    void RespellParts();
    /// The lowest index of an array of fixed bounds that gdb's C reads, whose element addresses keep the bounds.
    std::optional<int64_t> LowInC(const std::string& cExpr);
    std::optional<int64_t> IntegerInC(const std::string& expr);
    void LoadLocals();

    // An object's methods and properties as its classes declare them (GdbInspectMembers.cpp).
    /// Calls the reader of a property aside, once for each request however often it is asked meanwhile; what it
    /// answers stays with the property while the program stands where it was called, also where the value is read
    /// again meanwhile: a reader with side effects is called once there, however often the value is read.
    TResult ReadOnRequest(const TClassRow& row);
    /// Gives the properties read on request at this standing what their readers answered.
    void TakeRequested(std::initializer_list<std::vector<TClassRow>*> lists);
    const std::vector<TClassRow>& ClassRows(TMemberList list) const;
    /// On the thread aside: an object's methods and properties, from the declarations of its class and of each of its
    /// ancestors in their sources, grouped by the class that declares them as the fields are. gdb is asked once,
    /// for the object's address: a method's address comes from the program's symbol table, a property that a field
    /// stands behind shows the field as read with the value, and one that a method reads is read by calling it only
    /// where getters are to be read, else on request.
    void LoadClassMembers();
    /// The ancestors' group of each class of the object, its own first (-1); a class that no field named is added
    /// to them, so that the ancestors stay root first.
    std::vector<int> GroupClasses(const std::vector<TThread::TClassEntry>& classes);
    /// Where the methods of the object's classes start, by the linker's name less its parameters
    /// ("P$PROPS$_$TPART_$__$$_GETTEXT"): the first of a method's overloads. Looked up once for the walk's classes,
    /// and again only when the value is of other classes.
    const std::map<std::string, uint64_t>& MethodAddresses(const std::vector<TThread::TClassEntry>& classes);
    TClassRow PropertyRow(const ormic::TClassMember& property, std::string type, const ormic::TPropertyDecl& decl,
                          int group);

    Ref<TProc> FProc;
    Ref<TThread> FThread;
    /// The expression as it was asked for, and as gdb reads it.
    std::string FAsked, FExpr;
    uint32_t FFrame;
    bool FLocals;
    /// Until the walk has read once: the place whose frame an expression is read in, or the call frame of locals.
    std::optional<TCodePos> FPlace;
    uint32_t FCallFrame = 0;
    /// Why the locals of the frame asked for cannot be read.
    std::string FNoFrame;
    /// What the walk answered last, and while it reads aside the deferred answer of that reading.
    TResult FLastResult = Ok, FPending = Ok;
    /// What the reading aside answers, handed over when it is over.
    TResult FReadResult = Ok;
    /// Read aside, not to be touched by the thread that asked until it is over.
    std::atomic<bool> FLoading = false;
    bool FClosed = false;
    /// The next reading binds the walk first.
    bool FBinding = false;
    std::string FValue, FType, FError, FAddress;
    /// The type as the program names it.
    std::string FShownType;
    /// The members' parts are taken into FDeclared as they are read, FRows lists them as shown.
    TValueParts FParts;
    std::vector<TRow> FDeclared, FRows;
    /// An object's methods and properties as read, and as shown; the ancestors' first, root first.
    std::vector<TClassRow> FMethods, FProperties, FMethodRows, FPropertyRows;
    /// The properties whose readers are being called aside, by name in upper case, with the answer deferred.
    std::map<std::string, TResult> FReading;
    /// Where the thread stood (TThread::Standing) when the value's reading began.
    uint64_t FLoadedAt = 0;
    /// What the readers of the properties read on request answered, by name in upper case, and where the thread stood
    /// then.
    std::map<std::string, TClassRow> FRequested;
    uint64_t FRequestedAt = 0;
    /// Where the methods of those classes start.
    std::set<std::string> FAddressesOf;
    std::map<std::string, uint64_t> FAddresses;
    uint32_t FDisplayFlags = 0;
    /// The range before SetRange gave another, which the walk goes back to when the new one cannot be read.
    std::optional<std::pair<int32_t, uint32_t>> FPreviousRange;
    /// The elements listed: all when the count is 0.
    int32_t FRangeStart = 0;
    uint32_t FRangeCount = 0;
    int32_t FLow = 0;
    bool FDynamic = false;
    std::optional<std::pair<int64_t, int64_t>> FBounds;
};

}  // namespace vorn::gdb
