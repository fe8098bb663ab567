Skeletons of Pagewell modules for Pascal. A line "@@Name" begins the section Name; "%" stands doubled.
@@WebModuleSource
unit %0:s;

interface

uses
  SysUtils, Classes, HTTPApp, WebModu, WebDisp, WebAdapt, AdaptProd%3:s;

type
  T%1:s = class(T%2:s)%5:s
  private
    { Private declarations }
  public
    { Public declarations }
  end;

implementation

{$R *.sfm}%6:s

initialization
  WebRequestHandler.AddWebModuleFactory(%4:s);
end.
@@WebModuleIntf
@@WebAppPageModuleFactory
TWebAppPageModuleFactory.Create(T%0:s, TWebPageInfo.Create(%3:s), %1:s, %2:s)
@@WebAppDataModuleFactory
TWebAppDataModuleFactory.Create(T%0:s, %1:s, %2:s)
@@WebPageModuleFactory
TWebPageModuleFactory.Create(T%0:s, TWebPageInfo.Create(%3:s), %1:s, %2:s)
@@WebDataModuleFactory
TWebDataModuleFactory.Create(T%0:s, %1:s, %2:s)
