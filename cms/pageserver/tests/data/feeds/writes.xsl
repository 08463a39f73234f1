<?xml version="1.0" encoding="UTF-8"?>
<!-- A style sheet that tries to write a file. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:param name="target"/>
  <xsl:template match="/">
    <exsl:document href="{$target}"><x>written</x></exsl:document>
    <p>done</p>
  </xsl:template>
</xsl:stylesheet>
