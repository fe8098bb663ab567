/*
 * Decides how connections, monitors and data sets of the SQL driver look and nest in the structure
 * view. Captions, problem marks and parents are derived from component properties read as text at
 * each call, so the rows keep no copy that could go stale. Monitor and data set rows share the
 * helpers of TSqlConnectedSprig: one finds the connection to hang below, one tests a drop target,
 * one writes the new connection's name. Rows that these helpers don't settle fall back to the
 * platform's base class.
 */
#include "fennick/SqlSprigs.h"

#include "fennick/SqlDesign.h"

namespace fennick {
namespace {

// An empty answer means either that the row has no item or that the property is empty; the Problem
// methods treat both alike.
std::string Value(const TSprig& sprig, std::string_view path) {
    return sprig.Item() ? sprig.Item()->GetPropValue(path) : std::string();
}

std::string NameOf(const TSprig& sprig) {
    const auto component = sprig.Component();
    return component ? component->GetName() : std::string();
}

// For a component Query1 and the label Orders this gives "Query1: Orders".
std::string LabelCaption(const TSprig& sprig, std::string_view label) {
    return Concat({NameOf(sprig), ": ", label});
}

}  // namespace

TSQLConnectionSprig::TSQLConnectionSprig(TRootSprig& root, Ref<IPersistentObject> item)
    : TComponentSprig(root, std::move(item)) {}

std::string TSQLConnectionSprig::Caption() const {
    return LabelCaption(*this, Value(*this, "DriverName"));
}

bool TSQLConnectionSprig::Problem() const {
    return Value(*this, "ConnectionName").empty() || Value(*this, "DriverName").empty();
}

// The base class is initialised before the member, so the caption is built from connectionName
// before the string is moved away.
TSQLImpliedConnectionSprig::TSQLImpliedConnectionSprig(TRootSprig& root, std::string connectionName)
    : TTransientSprig(root, Concat({connectionName, ": Implied Sql Connection"})),
      FConnectionName(std::move(connectionName)) {}

std::string TSQLImpliedConnectionSprig::UniqueName() const {
    return Concat({"<ImpliedConnection>", ".", FConnectionName});
}

// SQLConnection is read as a component name and looked up through the row's designer. Null tells
// the FigureParent methods to use the base class's parent instead.
Ref<IPersistentObject> TSqlConnectedSprig::ConnectionItem(const TSprig& sprig) {
    const std::string name = Value(sprig, "SQLConnection");
    if (name.empty())
        return nullptr;
    return Ref<IPersistentObject>(sprig.Designer()->FindComponent(name));
}

bool TSqlConnectedSprig::AcceptsConnection(const TSprig& target) {
    if (dynamic_cast<const TSQLImpliedConnectionSprig*>(&target))
        return true;
    return dynamic_cast<const TSQLConnectionSprig*>(&target) && !Value(target, "ConnectionName").empty();
}

// Taking the connection that is already set, compared without regard to case, writes nothing and
// answers false. The dragged row must have an item, since the property is set through it.
bool TSqlConnectedSprig::TakeConnection(TSprig& sprig, const TSprig& target) {
    const auto connection = target.Component();
    if (!connection || SameText(Value(sprig, "SQLConnection"), connection->GetName()))
        return false;
    sprig.Item()->SetPropValue("SQLConnection", connection->GetName());
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

TSQLMonitorSprig::TSQLMonitorSprig(TRootSprig& root, Ref<IPersistentObject> item)
    : TComponentSprig(root, std::move(item)) {}

std::string TSQLMonitorSprig::Caption() const {
    return LabelCaption(*this, "SQLMonitor");
}

bool TSQLMonitorSprig::Problem() const {
    return Value(*this, "SQLConnection").empty();
}

Ref<IPersistentObject> TSQLMonitorSprig::FigureParent() const {
    if (auto connection = TSqlConnectedSprig::ConnectionItem(*this))
        return connection;
    return TComponentSprig::FigureParent();
}

// A connection's row is judged by AcceptsConnection alone: one without a ConnectionName is refused
// here and not offered to the base class.
bool TSQLMonitorSprig::DragOverTo(const TSprig& parent) const {
    if (dynamic_cast<const TSQLConnectionSprig*>(&parent) || dynamic_cast<const TSQLImpliedConnectionSprig*>(&parent))
        return TSqlConnectedSprig::AcceptsConnection(parent);
    return TComponentSprig::DragOverTo(parent);
}

// The test comes before the write, so a refused target leaves SQLConnection as it was.
bool TSQLMonitorSprig::DragDropTo(TSprig& parent) {
    if (dynamic_cast<TSQLConnectionSprig*>(&parent))
        return TSqlConnectedSprig::AcceptsConnection(parent) && TSqlConnectedSprig::TakeConnection(*this, parent);
    return TComponentSprig::DragDropTo(parent);
}

// Below a connection's row every class name is accepted. A null parent fails the cast and leaves
// the answer to the base class.
bool TSQLMonitorSprig::PaletteOver(std::string_view className) const {
    return dynamic_cast<const TSQLConnectionSprig*>(Parent()) || TComponentSprig::PaletteOver(className);
}

// ---------------------------------------------------------------------------------------------------------------

TSqlDataSetSprig::TSqlDataSetSprig(TRootSprig& root, Ref<IPersistentObject> item)
    : TDataSetSprig(root, std::move(item)) {}

std::string TSqlDataSetSprig::Label() const {
    return Item() ? std::string(CommandTypeName(CommandTypeOfComponent(Item()))) : std::string();
}

// A label can be empty, as for a table row whose TableName is not set yet; the base caption then
// avoids a dangling colon.
std::string TSqlDataSetSprig::Caption() const {
    const std::string label = Label();
    return label.empty() ? TDataSetSprig::Caption() : LabelCaption(*this, label);
}

// CommandProperty is virtual, so a table is checked for its TableName and a query for its SQL.
// Text of blanks only counts as missing.
bool TSqlDataSetSprig::Problem() const {
    return Value(*this, "SQLConnection").empty() || Trim(Value(*this, CommandProperty())).empty();
}

Ref<IPersistentObject> TSqlDataSetSprig::FigureParent() const {
    if (auto connection = TSqlConnectedSprig::ConnectionItem(*this))
        return connection;
    return TDataSetSprig::FigureParent();
}

bool TSqlDataSetSprig::DragOverTo(const TSprig& parent) const {
    if (dynamic_cast<const TSQLConnectionSprig*>(&parent) || dynamic_cast<const TSQLImpliedConnectionSprig*>(&parent))
        return TSqlConnectedSprig::AcceptsConnection(parent);
    return TDataSetSprig::DragOverTo(parent);
}

bool TSqlDataSetSprig::DragDropTo(TSprig& parent) {
    if (dynamic_cast<TSQLConnectionSprig*>(&parent))
        return TSqlConnectedSprig::AcceptsConnection(parent) && TSqlConnectedSprig::TakeConnection(*this, parent);
    return TDataSetSprig::DragDropTo(parent);
}

bool TSqlDataSetSprig::PaletteOver(std::string_view className) const {
    return dynamic_cast<const TSQLConnectionSprig*>(Parent()) || TDataSetSprig::PaletteOver(className);
}

// The label is the same property that Problem checks, so a row marked for a missing table also
// shows the base caption.
std::string TSQLTableSprig::Label() const {
    return Value(*this, "TableName");
}
std::string TSQLStoredProcSprig::Label() const {
    return Value(*this, "StoredProcName");
}

}  // namespace fennick
