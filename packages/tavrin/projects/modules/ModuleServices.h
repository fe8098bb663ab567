#pragma once

#include <string>
#include <string_view>

/// The services through which plug-ins open, create, save and close documents, and keep sections in project files.
namespace tavrin {

/// The unit that a form file belongs to, if that exists; any other name as it is.
std::string UnitOfFormFile(std::string_view fileName);

void InitModuleServices();
void DoneModuleServices();

}  // namespace tavrin
