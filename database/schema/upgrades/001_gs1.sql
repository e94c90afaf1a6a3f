-- Version 1: GS1-128 box codes. The product's GTIN; the company's GS1 prefix and SSCC extension digit. One text for
-- both engines.
ALTER TABLE korva_ven.produto ADD COLUMN gtin varchar(14);
ALTER TABLE korva_pcp.parametros ADD COLUMN prefixo_gs1 varchar(12);
ALTER TABLE korva_pcp.parametros ADD COLUMN digito_extensao_sscc integer DEFAULT 0;
