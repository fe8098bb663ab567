{ What the parts of a Pagewell application find of each other: the interfaces of the application's services, the
  internet file types and the hooks that a design environment may fill in. }
unit SiteComp;

interface

uses
  SysUtils, Classes;

type
  { The services that an application module may hold, one of each kind. }
  IApplicationAdapter = interface
    ['{B2E0A3B9-6FA7-11D4-A4B8-00C04F6BB853}']
    function GetApplicationTitle: string;
  end;

  { What names a component that has no name of its own where a designer lists it: what it shows, such as the
    field or the action it stands for; empty when it has nothing to say. A designer asks it through the
    component's DesignQuery('DisplayName'). }
  IWebGetDisplayName = interface
    ['{CB84BC91-4C65-11D4-A48B-00C04F6BB853}']
    function GetDisplayName: string;
  end;

  IEndUserAdapter = interface
    ['{2DBBD12D-3C07-4F7E-BD11-B3A4E1E287CD}']
    function GetDisplayName: string;
    function GetLoggedIn: Boolean;
  end;

  IPageDispatcher = interface
    ['{C9FD165A-8F1C-11D4-A4E4-00C04F6BB853}']
    function DefaultPageName: string;
  end;

  IAdapterDispatcher = interface
    ['{C9FD1655-8F1C-11D4-A4E4-00C04F6BB853}']
  end;

  IWebDispatchActions = interface
    ['{E4444CD8-9FAE-D511-8D38-0050568E0E44}']
  end;

  ILocateFileService = interface
    ['{BD2B640D-8D7F-11D4-A4E2-00C04F6BB853}']
    { The file's text, or False when there is no such file. }
    function FindTemplateFile(const FileName: string; out Text: string): Boolean;
  end;

  ISessionsService = interface
    ['{6EAAC21D-42CF-4486-A8E6-D9C8562BD681}']
  end;

  IWebUserList = interface
    ['{0877DEAF-AB5D-11D4-A503-00C04F6BB853}']
    function IsUser(const UserName: string): Boolean;
    { Whether the user of that name has that password. }
    function ValidateUser(const UserName, Password: string): Boolean;
  end;

  { What an application keeps of one client between its requests. }
  TAbstractWebSession = class
  public
    { How many requests hold the session while others are answered (their pages' scripts run): until none does,
      the session stays, even once it has ended. }
    Holders: Integer;
    function GetValue(const Name: string): string; virtual; abstract;
    procedure SetValue(const Name, Value: string); virtual; abstract;
    function GetTimeoutMinutes: Integer; virtual; abstract;
    procedure SetTimeoutMinutes(Value: Integer); virtual; abstract;
    function GetSessionID: string; virtual; abstract;
    { Gives the session a new identifier, which its client is told; the old one no longer names it. A login does
      this, so that an identifier someone else planted or saw before the login never reaches the user's session. }
    procedure RenewSessionID; virtual; abstract;
    { Ends the session: its values are gone and the client is told to forget it. }
    procedure Terminate; virtual; abstract;
  end;

  { XML that a page producer can transform: an XML broker's data packet, for one. }
  IXMLDataPacket = interface
    ['{7C1E5A42-2B9D-4F61-8E3A-5D0C9B7A1F24}']
    function GetXMLData: string;
  end;

  { A kind of file that web pages are made of, with its extensions (each with its dot). }
  TAbstractInetFileType = class
  public
    function GetTypeID: string; virtual; abstract;
    function GetExtCount: Integer; virtual; abstract;
    function GetFileExt(Index: Integer): string; virtual; abstract;
  end;

  IInternetFileTypes = interface
    ['{0257655C-F868-11D4-A55F-00C04F6BB853}']
    function FindFileExt(const Ext: string): TAbstractInetFileType;
  end;

  { The settings that a design environment gives the web components. }
  TInternetEnvOptions = class
  public
    function HTMLExt: string; virtual; abstract;
    function SampleImageFile: string; virtual; abstract;
  end;

  { Runs a script at design time with a debugger watching; see WebScriptAS. }
  IWebScriptDebugger = interface
    ['{3F6E9B71-5D2C-4E8A-9B0F-7A1C2D3E4F50}']
    function CanDebug: Boolean;
  end;

const
  { The session's value that names the user logged in; empty while nobody is. }
  SessionUserName = 'UserName';

var
  { The session and the user list of the request being answered: set by the application around each request, nil
    when it keeps none (or holds as many sessions as it may) or has no user list. }
  CurrentSession: TAbstractWebSession = nil;
  CurrentUserList: IWebUserList = nil;
  { Set by a design environment; nil in a program. }
  InetFileTypes: IInternetFileTypes = nil;
  InternetEnvOptions: TInternetEnvOptions = nil;
  ScriptDebugger: IWebScriptDebugger = nil;
  GetHTMLSampleImage: function: string = nil;

implementation

end.
