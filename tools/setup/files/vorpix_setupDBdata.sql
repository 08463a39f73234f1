/* vorpix_setupDBdata.sql - the initial rows of a new installation, one statement per line, in the common SQL of both engines.
/* One website (01) in English with its home page, the super administrator "sa" (password set by the wizard), the interface languages, the character sets and the sender of the notification mails (vorpix@localhost, for mails saved in the pickup folder).
set identity_insert VORPIX_SITES on
insert into VORPIX_SITES (site_id, site, name, description, lock) values (1, '01', N'My site', N'', '')
set identity_insert VORPIX_SITES off
insert into VORPIX_CHARSETS (charset_id, charset_name, charset_label, charset_codepage) values (1, 'Unicode (UTF-8)', 'utf-8', 65001)
insert into VORPIX_CHARSETS (charset_id, charset_name, charset_label, charset_codepage) values (16, 'Western European (Windows)', 'windows-1252', 1252)
set identity_insert VORPIX_LANGUAGES on
insert into VORPIX_LANGUAGES (lang_id, lang, name, charset_id, lock) values (1, 'en', N'English', 1, '')
set identity_insert VORPIX_LANGUAGES off
insert into VORPIX_SITES_LANGUAGES (site, lang, title, lock) values ('01', 'en', N'My site', '')
insert into VORPIX_INTERFACE_LANGUAGES (id, lang_id, lang_name, lang_enabled, lang_default, lock) values (1, 'en', N'English', 1, 1, '')
insert into VORPIX_INTERFACE_LANGUAGES (id, lang_id, lang_name, lang_enabled, lang_default, lock) values (3, 'de', N'Deutsch', 1, 0, '')
insert into VORPIX_INTERFACE_LANGUAGES (id, lang_id, lang_name, lang_enabled, lang_default, lock) values (4, 'fr', N'Français', 1, 0, '')
set identity_insert VORPIX_LOGINS on
insert into VORPIX_LOGINS (loginId, username, password, Name, job, email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) values (1, N'sa', N'', N'System Administrator', N'', N'', 0, '', '', '', '', '', '', '', '')
set identity_insert VORPIX_LOGINS off
set identity_insert VORPIX_USERGROUPS on
insert into VORPIX_USERGROUPS (groupId, name, description, entryPage, exitPage, lock) values (0, N'inherited', N'', -1, -1, '')
insert into VORPIX_USERGROUPS (groupId, name, description, entryPage, exitPage, lock) values (1, N'everybody', N'', -1, -1, '')
set identity_insert VORPIX_USERGROUPS off
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_extranet', N'0', 'B', 0)
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_doc_security', N'0', 'B', 0)
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_img_security', N'0', 'B', 0)
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_feeds', N'0', 'B', 0)
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_Heraldon', N'0', 'N', 0)
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_email_from', N'vorpix@localhost', 'C', 0)
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vrx_default_pageId', N'1', 'N', 0)
insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_interface_language', N'en', 'C', 1)
set identity_insert VORPIX_BASETEMPLATES on
insert into VORPIX_BASETEMPLATES (btpl_id, btpl_site, btpl_lang, btpl_name, btpl_description, btpl_filename, lock) values (1, '01', 'en', N'Site', N'Frame of every page', N'site.html', '')
set identity_insert VORPIX_BASETEMPLATES off
set identity_insert VORPIX_TEMPLATES on
insert into VORPIX_TEMPLATES (tpl_id, tpl_site, tpl_lang, tpl_name, tpl_description, tpl_filename, tpl_system, lock) values (1, '01', 'en', N'Page', N'Standard page', N'page.html', 0, '')
set identity_insert VORPIX_TEMPLATES off
set identity_insert VORPIX_STYLESHEETS on
insert into VORPIX_STYLESHEETS (ss_id, ss_site, ss_lang, ss_name, ss_description, ss_filename, lock) values (1, '01', 'en', N'Site', N'Style of every page', N'site.css', '')
set identity_insert VORPIX_STYLESHEETS off
set identity_insert VORPIX_PAGES_DESIGN on
insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up, onlineFrom, onlineTo, editStatus, lockStatus, deleteStatus, approveStatus, breadcrumb, dynMenu, loginPage, Heraldon) values (1, '01', 'en', '01.en', '01', 1, 'P', N'Home', 1, 1, 1, -1, '', '', -1, 'A', -1, -1, -1, '', '', 'P', 0, 0, 0, 0, 1, -1, 0)
set identity_insert VORPIX_PAGES_DESIGN off
insert into VORPIX_PAGES_LIVE (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up, online, onlineFrom, onlineTo, author, publisher, breadcrumb, dynMenu, loginPage) values (1, '01', 'en', '01.en', '01', 1, 'P', N'Home', 1, 1, 1, -1, '', '', -1, 'A', -1, -1, -1, 1, '', '', 1, 1, 0, 1, -1)
insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (1, 1)
insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (1, 1)
insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (1, 1, 1, 0, N'<h1>Welcome</h1><p>Your new Vorpix site is installed.</p>')
insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (1, 1, 1, 0, N'<h1>Welcome</h1><p>Your new Vorpix site is installed.</p>')
