#pragma once

/// The registration of the SQL-driver design package: its components on the palette, their editors, structure
/// rows, selection editors and property categories, and the Datavell units in the design library.
namespace fennick {

void Register();

}  // namespace fennick
