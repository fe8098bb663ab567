Skeletons of Pagewell modules for C++. A line "@@Name" begins the section Name; "%" stands doubled.
@@WebModuleSource
#include "%0:s.h"
%3:s

#pragma package(smart_init)
#pragma resource "*.sfm"%6:s

static TWebModuleFactory* Factory = %4:s;

__fastcall T%1:s::T%1:s(TComponent* Owner) : T%2:s(Owner)
{
}
@@WebModuleIntf
#ifndef %0:sH
#define %0:sH
#include <Classes.hpp>
#include <WebModu.hpp>
%3:s
class T%1:s : public T%2:s
{
__published:%4:s
public:
	__fastcall T%1:s(TComponent* Owner);
};
#endif
@@WebAppPageModuleFactory
new TWebAppPageModuleFactory(__classid(T%0:s), new TWebPageInfo(%3:s, "%4:s", "", "%5:s"), %1:s, %2:s)
@@WebAppDataModuleFactory
new TWebAppDataModuleFactory(__classid(T%0:s), %1:s, %2:s)
@@WebPageModuleFactory
new TWebPageModuleFactory(__classid(T%0:s), new TWebPageInfo(%3:s, "%4:s", "", "%5:s"), %1:s, %2:s)
@@WebDataModuleFactory
new TWebDataModuleFactory(__classid(T%0:s), %1:s, %2:s)
