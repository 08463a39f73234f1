/* vorpix_demoDBdata.sql - what the demo site adds to the initial rows, one statement per line: its title, its own templates and style sheet, an About page.
update VORPIX_SITES set name = N'Demo' where site = '01'
update VORPIX_SITES_LANGUAGES set title = N'Vorpix demo' where site = '01' and lang = 'en'
update VORPIX_BASETEMPLATES set btpl_name = N'Demo', btpl_filename = N'demo.html' where btpl_id = 1
update VORPIX_STYLESHEETS set ss_name = N'Demo', ss_description = N'', ss_filename = N'demo.css' where ss_id = 1
update VORPIX_BODIES_DESIGN set bodyText = N'<h1>Welcome to the Vorpix demo</h1><p><a href="page(01.en.01)">About this site</a></p>' where pageId = 1
update VORPIX_BODIES_LIVE set bodyText = N'<h1>Welcome to the Vorpix demo</h1><p><a href="page(01.en.01)">About this site</a></p>' where pageId = 1
set identity_insert VORPIX_PAGES_DESIGN on
insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up, onlineFrom, onlineTo, editStatus, lockStatus, deleteStatus, approveStatus, breadcrumb, dynMenu, loginPage, Heraldon) values (2, '01', 'en', '01.en.01', '01.en', 1, 'P', N'About', 0, -1, 0, -1, '', '', -1, 'A', -1, -1, -1, '', '', 'P', 0, 0, 0, 0, 1, -1, 0)
set identity_insert VORPIX_PAGES_DESIGN off
insert into VORPIX_PAGES_LIVE (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up, online, onlineFrom, onlineTo, author, publisher, breadcrumb, dynMenu, loginPage) values (2, '01', 'en', '01.en.01', '01.en', 1, 'P', N'About', 0, -1, 0, -1, '', '', -1, 'A', -1, -1, -1, 1, '', '', 1, 1, 0, 1, -1)
insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (2, 0)
insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (2, 0)
insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 1, 0, N'<h1>About</h1><p><a href="page(01.en)">Back home</a></p>')
insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 1, 0, N'<h1>About</h1><p><a href="page(01.en)">Back home</a></p>')
