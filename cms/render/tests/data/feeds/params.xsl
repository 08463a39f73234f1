<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" omit-xml-declaration="yes"/>
  <xsl:param name="page"/>
  <xsl:param name="lang"/>
  <xsl:template match="/items"><p><xsl:value-of select="concat('page=', $page, ' lang=', $lang, ' items=', count(item))"/></p></xsl:template>
</xsl:stylesheet>
