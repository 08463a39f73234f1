<?xml version="1.0" encoding="UTF-8"?>
<!-- Included by feed.xsl: one paragraph per item. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="item"><p><xsl:value-of select="."/></p></xsl:template>
</xsl:stylesheet>
