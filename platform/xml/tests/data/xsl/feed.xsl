<?xml version="1.0" encoding="UTF-8"?>
<!-- A feed style sheet: lists the items and shows the parameters it was given. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="parts/item.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:param name="lang" select="'none'"/>
  <xsl:param name="q"/>
  <xsl:template match="/feed">
    <div lang="{$lang}" q="{$q}"><xsl:apply-templates select="item"/></div>
  </xsl:template>
</xsl:stylesheet>
