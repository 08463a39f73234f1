// navigation.js - the menu script of the noFrames site.
