#pragma once

namespace pellam {

inline constexpr char OrmicTaskName[] = "ORMIC";
inline constexpr char QrccTaskName[] = "QRCC";

/// Gives the build engine the tasks of "Mirtane.Sarvik.Targets".
void RegisterCompileTasks();

}  // namespace pellam
