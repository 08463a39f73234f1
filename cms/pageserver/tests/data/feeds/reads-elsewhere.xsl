<?xml version="1.0" encoding="UTF-8"?>
<!-- A style sheet that tries to read a source the feed does not name. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" omit-xml-declaration="yes"/>
  <xsl:param name="secret"/>
  <xsl:template match="/">
    <p><xsl:value-of select="document($secret)"/></p>
  </xsl:template>
</xsl:stylesheet>
