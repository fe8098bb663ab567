{ Puts Pagewell's components on the designer's "Pagewell" palette page. The design library links this unit while the
  web design package is installed, and with it every unit whose classes a Pagewell module may hold, so that page and
  data modules can be designed. A user list's hash that comes after its password was typed is told to the IDE's
  designer through the design bridge, so that the item shows it at once. }
unit PagewellReg;

interface

uses
  Classes, HTTPApp, HTTPProd, AdaptProd, WebAdapt, DBAdapt, WebComps, WebDisp, WebModu, XMLBrokr;

procedure Register;

implementation

uses
  DesignBridge;

{ Names the list only: neither the password nor its hash goes to the IDE this way. }
procedure PasswordHashed(Users: TWebUserList);
begin
  AskDesigner('WebUserList.PasswordHashed'#10 + DesignReference(Users));
end;

{ The designer's undo keeps states of the form that only this library reads back: they need not wait for a hash. }
function WritingDesignState: Boolean;
begin
  Result := DesignSnapshotWriting;
end;

{ The IDE's recovery copies are written on its main thread: they are taken again once the hash has come. }
function RefuseToWait: Boolean;
begin
  Result := DesignWriteRefusesToWait;
end;

procedure Register;
begin
  PasswordHashedProc := PasswordHashed;
  WritingDesignStateProc := WritingDesignState;
  RefuseToWaitProc := RefuseToWait;
  RegisterComponents('Pagewell', [TAdapter, TPagedAdapter, TDataSetAdapter, TLoginFormAdapter, TStringsValuesList,
    TDataSetValuesList, TWebAppComponents,
    TApplicationAdapter, TEndUserAdapter, TEndUserSessionAdapter, TPageDispatcher, TAdapterDispatcher,
    TLocateFileService, TSessionsService, TWebUserList, TXSLPageProducer]);
  RegisterComponents('Pagewell', [TAdapterPageProducer]);
  RegisterComponents('Pagewell', [TPageProducer]);
  { The data that an XSL producer transforms. }
  RegisterComponents('Pagewell', [TXMLBroker]);
  { The page module wizard offers these producers; a module holds one from the start. }
  RegisterNoIcon([TDataSetPageProducer, TQuillonPageProducer]);
  { Modules are designed as roots of their own, never placed. }
  RegisterNoIcon([TWebPageModule, TWebDataModule, TWebAppPageModule, TWebAppDataModule]);
  RegisterNoIcon([TAdapterField, TAdapterMultiValueField, TAdapterImageField, TAdapterFileField, TAdapterMemoField,
    TAdapterBooleanField, TAdapterAction, TAdapterPrevPageAction, TAdapterNextPageAction, TAdapterGotoPageAction,
    TLoginFormAdapterLoginAction, TAdapterUserNameField, TAdapterPasswordField, TAdapterNextPageField,
    TEndUserAdapterLoginFormAction, TEndUserAdapterLogoutAction, TAdapterEndUserLoggedInField,
    TAdapterEndUserDisplayNameField, TAdapterApplicationTitleField, TValuesListNameField, TValuesListValueField]);
  { A data-set adapter's fields and row actions, and the web components that an adapter page producer holds: the
    Fields and Actions editors and the page's items place them. }
  RegisterNoIcon([TDataSetAdapterField, TDataSetAdapterImageField, TDataSetAdapterMemoField,
    TDataSetAdapterRowAction, TDataSetAdapterDeleteRowAction, TDataSetAdapterEditRowAction,
    TDataSetAdapterBrowseRowAction, TDataSetAdapterNextRowAction, TDataSetAdapterPrevRowAction,
    TDataSetAdapterFirstRowAction, TDataSetAdapterLastRowAction, TDataSetAdapterNewRowAction,
    TDataSetAdapterCancelRowAction, TDataSetAdapterApplyRowAction, TDataSetAdapterRefreshRowAction]);
  RegisterNoIcon([TAdapterForm, TAdapterGrid, TAdapterDisplayColumn, TAdapterEditColumn, TAdapterFieldGroup,
    TAdapterDisplayField, TAdapterCommandGroup, TAdapterActionButton, TAdapterCommandColumn, TAdapterErrorList,
    TAdapterDisplayReferenceGroup, TAdapterActionName, TXMLDisplayGroup, TXMLDisplayReferenceGroup,
    TXMLDisplayField]);
end;

finalization
  PasswordHashedProc := nil;
  WritingDesignStateProc := nil;
  RefuseToWaitProc := nil;
end.
