#pragma once

/// The texts of the web components' design commands.
namespace quenmar {

inline constexpr char sNewComponent[] = "New Component...";
inline constexpr char sAddFields[] = "Add Fields...";
inline constexpr char sAddAllFields[] = "Add All Fields";
inline constexpr char sAddActions[] = "Add Actions...";
inline constexpr char sAddAllActions[] = "Add All Actions";
inline constexpr char sRestoreDefaults[] = "Restore Defaults";
inline constexpr char sAddFieldsDlgCaption[] = "Add Fields";
inline constexpr char sAddActionsDlgCaption[] = "Add Actions";
inline constexpr char sAddWebComponentDlgCaption[] = "Add Web Component";
inline constexpr char SDeleteColumnsQuestion[] = "Delete the existing items first?";

}  // namespace quenmar
