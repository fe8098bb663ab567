#pragma once

#include <string>

#include "base/Text.h"
#include "plugin-api/DesignIntf.h"

class QWidget;

/// The driver settings dialog and the new connection dialog, which other design packages call.
namespace fennick {

/// Lists the installed drivers with their libraries; connection is any live connection component, which the
/// runtime's driver registry answers through.
void EditDriverSettings(QWidget* owner, const Ref<IPersistentObject>& connection);

/// Asks for a driver (of driverNames without their first entry) and a connection name. Answers true only on OK
/// with a name; then both are written, otherwise neither.
bool GetNewConnectionName(QWidget* owner, const TStrings& driverNames, std::string& driverName,
                          std::string& connectionName);

}  // namespace fennick
