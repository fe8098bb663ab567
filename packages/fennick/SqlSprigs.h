#pragma once

#include <string>

#include "form-designer/sprigs/Sprigs.h"

/// How the structure view shows the SQL-driver components: data sets and monitors below the connection they use,
/// which a drag of a connection's row onto theirs changes.
namespace fennick {

/// The platform's row of a data set.
class TDataSetSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
};

class TSQLConnectionSprig : public TComponentSprig {
public:
    TSQLConnectionSprig(TRootSprig& root, Ref<IPersistentObject> item);
    std::string Caption() const override;
    bool Problem() const override;
};

/// A connection that a data set only names.
class TSQLImpliedConnectionSprig : public TTransientSprig {
public:
    TSQLImpliedConnectionSprig(TRootSprig& root, std::string connectionName);
    bool Problem() const override { return FConnectionName.empty(); }
    /// "<ImpliedConnection>.Name".
    std::string UniqueName() const override;
    std::string ItemClass() const { return "TSQLConnection"; }
    const std::string& ConnectionName() const { return FConnectionName; }

private:
    std::string FConnectionName;
};

/// What the monitor and the data sets share: they hang below their connection and take another by a drop.
class TSqlConnectedSprig {
public:
    static Ref<IPersistentObject> ConnectionItem(const TSprig& sprig);
    /// Whether the target is a connection's row that the item may use: a connection with a name, or an implied one.
    static bool AcceptsConnection(const TSprig& target);
    /// Sets the item's SQLConnection to the target connection; answers whether it changed.
    static bool TakeConnection(TSprig& sprig, const TSprig& target);
};

class TSQLMonitorSprig : public TComponentSprig {
public:
    TSQLMonitorSprig(TRootSprig& root, Ref<IPersistentObject> item);
    std::string Caption() const override;
    bool Problem() const override;
    Ref<IPersistentObject> FigureParent() const override;
    bool DragOverTo(const TSprig& parent) const override;
    bool DragDropTo(TSprig& parent) override;
    bool PaletteOver(std::string_view className) const override;
};

class TSqlDataSetSprig : public TDataSetSprig {
public:
    TSqlDataSetSprig(TRootSprig& root, Ref<IPersistentObject> item);
    std::string Caption() const override;
    bool Problem() const override;
    Ref<IPersistentObject> FigureParent() const override;
    bool DragOverTo(const TSprig& parent) const override;
    bool DragDropTo(TSprig& parent) override;
    bool PaletteOver(std::string_view className) const override;

protected:
    /// What the row shows after the name; the command type's name for a data set.
    virtual std::string Label() const;
    /// The property that must be set for the item to work.
    virtual std::string CommandProperty() const { return "CommandText"; }
};

class TSQLTableSprig : public TSqlDataSetSprig {
public:
    using TSqlDataSetSprig::TSqlDataSetSprig;

protected:
    std::string Label() const override;
    std::string CommandProperty() const override { return "TableName"; }
};

class TSQLStoredProcSprig : public TSqlDataSetSprig {
public:
    using TSqlDataSetSprig::TSqlDataSetSprig;

protected:
    std::string Label() const override;
    std::string CommandProperty() const override { return "StoredProcName"; }
};

class TSQLQuerySprig : public TSqlDataSetSprig {
public:
    using TSqlDataSetSprig::TSqlDataSetSprig;

protected:
    std::string CommandProperty() const override { return "SQL"; }
};

}  // namespace fennick
