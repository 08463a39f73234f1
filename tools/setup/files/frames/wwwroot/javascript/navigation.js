// navigation.js - the menu script of the frames site.
